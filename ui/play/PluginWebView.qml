import Tavoro.Web as Web

// The web view from the module Tavoro.Web (ui/web), a QML plugin of its own that links the web
// engine. WebViewElement loads this file by its address when it makes a web view, and only then
// does the import above load the plugin and with it the web engine. No other file names this type,
// so that a start that shows no web page neither maps nor starts the web engine.
Web.GuardedWebView {}
