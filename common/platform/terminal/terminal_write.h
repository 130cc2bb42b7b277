// Writing to the terminal: all the bytes or none left to send, also when
// the terminal's file is non-blocking (a shell or a parent may leave it so;
// the flag belongs to the terminal, not to this program).
#pragma once

#include <string_view>

namespace air {

// Writes all of `bytes` to `fd`, waiting for the terminal to take them when
// it is not ready. Gives up only when the terminal is gone (hang-up or an
// error); returns whether everything was written.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace air
