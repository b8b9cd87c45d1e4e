#include "app/StartingConsole.h"

// A terminal's programs inherit its standard output and error as they are.
void UseStartingConsole() {}
