#pragma once
// In builds with AddressSanitizer: the leak checker runs when the process ends,
// and the desktop's own libraries (D-Bus, the OpenGL driver) keep some memory
// until then by design. Their reports would bury ours, so they are suppressed by
// library name; and since SDL unloads the OpenGL driver on the way out, which
// would leave its allocations nameless, the libraries stay mapped to the end.
// Elsewhere this does nothing.
namespace platform::sdl {

void KeepLibrariesForLeakReport();

}  // namespace platform::sdl
