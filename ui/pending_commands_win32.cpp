// The state of the attached companion application, which is not built yet: nothing attaches.
#include "pending_commands.h"

uint32_t CompanionAttached = 0;
