// The progress bar every long operation draws: its steps, whichever layer counts them.
#pragma once

constexpr int kProgressSteps = 21;
