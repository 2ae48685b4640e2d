#pragma once
// Reading a request body without trusting its size: never more than the caller's limit leaves
// the stream, however much the page sent.

#include <gio/gio.h>

#include <cstddef>
#include <functional>
#include <string>

namespace vornika::shell_gtk {

// Reads `stream` asynchronously up to its end or `limit` bytes, whichever comes first, and calls
// `done` on the calling thread's main context with what it read. A failed read ends the text
// where it broke. Takes a reference to the stream for as long as it reads.
void readAtMost(GInputStream* stream, std::size_t limit, std::function<void(std::string)> done);

}  // namespace vornika::shell_gtk
