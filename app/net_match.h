#pragma once
// A match against another copy of the game, frame by frame. For a match played
// at this computer both calls do nothing.

// Before the frame's input is read: whether this pass runs a match frame. A
// networked match runs one once the input of the player on turn is here. When
// the match is over here (left on the other side, link lost, out of sync, or
// Escape while waiting) it sets gameOn to 0 and answers true: the menu runs.
bool BeginMatchFrame();
// An attract match while another copy is connected: it gives way to the menu,
// as it never starts while connected (a host's new partner has just joined).
bool AttractGivesWay();
// After a networked match frame's logic: hands the state's hash over when due,
// and tells the other side when the match ended here.
void EndMatchFrame();
// After a networked match frame: whether one more runs in this pass. A
// spectator that holds the other side's input for the next two frames has
// fallen behind (a late datagram, a lost one resent) and runs one at once, so
// the delay it shows comes back to the network's own instead of growing.
bool CatchUpMatchFrame();
