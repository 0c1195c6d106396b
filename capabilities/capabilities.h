// Capability negotiation: where the source control file is, and what the last set wrote.
#pragma once

#include "source.h"

// The source control file, settled by LocateSourceControl; empty until then.
extern char SourceControlPath[kPathSize];

// "Current" or "Allowed": where the last MSG_SET stored its value.
extern char LastWrittenKey[8];
