// A terminal belongs to the shell that started the program and stays when it
// ends: nothing to hold.
#include "OwnConsole.h"

namespace cli {

void HoldOwnConsoleAtExit() {}

}  // namespace cli
