// Stand-ins for the commands of later parts: they do nothing yet.
#include "pending_commands.h"

#include "commands.h"


