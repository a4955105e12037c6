// Ending the program and starting it again, with the same arguments.
#pragma once

#include <string>
#include <vector>

namespace cobblestrand::desktop {

// Starts a new process of this program's executable with `arguments` (argv[0] first) and ends
// the event loop; the new process opens its own window. When no new process can be started, the
// program keeps running.
void restart_program(const std::vector<std::string>& arguments);

}  // namespace cobblestrand::desktop
