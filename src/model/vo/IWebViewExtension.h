#pragma once

#include <QtPlugin>

// The periods that show their content in an embedded web view: the question family, document,
// paper and web link periods. The platform draws an embedded web view above every other control,
// so the period list cannot cover it; the player asks such a period to narrow its web view (and to
// widen it again) while the list is shown. A period whose web view is not on the screen ignores
// the call.
//
// Test a period for it with qobject_cast<IWebViewExtension*>(period).
class IWebViewExtension
{
public:
    virtual ~IWebViewExtension() = default;

    // Switches the web view between full width and the narrowed width.
    virtual void stageChange() = 0;
};

#define IWebViewExtension_iid "tavoro.model.vo.IWebViewExtension"
Q_DECLARE_INTERFACE(IWebViewExtension, IWebViewExtension_iid)
