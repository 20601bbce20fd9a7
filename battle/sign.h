#pragma once
// -1, 0 or +1: the direction of a step along one axis.
inline int Sign(int v) { return (v > 0) - (v < 0); }
