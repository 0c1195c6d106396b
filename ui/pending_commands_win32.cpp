// The commands of the main window declared in pending_commands.h live in files of their own.
#include "pending_commands.h"
