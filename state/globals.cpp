/*
 * Defines the one state object; a reset assigns over it in place, so references to its members
 * stay valid.
 */
#include "state/globals.h"

TGlobals globals;

void ResetGlobals() { globals = TGlobals{}; }
