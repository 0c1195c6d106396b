// Module-level state of capability negotiation.
#include "capabilities.h"

char SourceControlPath[kPathSize]{};
char LastWrittenKey[8] = "Current";
