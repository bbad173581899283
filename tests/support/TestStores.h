#pragma once

// The local stores of a test run.
namespace TestStores {

// Ends every open store as a close would (pending changes are written) and forgets it, so that the
// next open reads the file anew, as in a new run. The stores are the application object's children.
void resetAll();

} // namespace TestStores
