#pragma once
// The red help labels, drawn over everything while H or F1 is held.
int DrawHelp();
