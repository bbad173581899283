#pragma once

class Navigator;

// Every kind of screen of the application, with its page: the one place where screens are made
// known to the stack.
namespace ScreenCatalog {
void registerAll(Navigator& navigator);
// The first screen of every run.
inline constexpr const char* FirstScreen = "LoginView";
} // namespace ScreenCatalog
