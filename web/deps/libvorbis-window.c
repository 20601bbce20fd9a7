/* The decoder's windows. libvorbis keeps one precomputed table per block size
 * (64 to 8192 samples), 32 KB of floats that do not compress; the game's sounds,
 * made by its own encoder, use two sizes, 256 and 2048. This file takes the
 * place of window.c in the page: the tables for those two sizes still come from
 * window.c (included below, its own functions renamed so that nothing calls
 * them and the linker drops them with the other six tables), and any other
 * size is computed once, on first use, from the window's definition,
 *   w(i) = sin(pi/2 * sin^2((i + 1/2) / half * pi/2)),  i < half = size/2,
 * which the printed tables match to within 6e-8. */
#include <math.h>
#include <stdlib.h>

#define _vorbis_window_get vorbis_window_get_any_size
#define _vorbis_apply_window vorbis_apply_window_any_size
#include "window.c"
#undef _vorbis_window_get
#undef _vorbis_apply_window

/* Computed windows, by the index libvorbis gives them: size 64 << n. */
static float *computed[8];

static const float *window_for(int n) {
  if (n == 2) return vwin256;
  if (n == 5) return vwin2048;
  if (n < 0 || n > 7) abort(); /* the stream's setup only allows 64..8192 */
  if (computed[n] == NULL) {
    const long half = 32L << n;
    float *w = malloc((size_t)half * sizeof *w);
    if (w == NULL) abort();
    for (long i = 0; i < half; i++) {
      const double s = sin((i + .5) / half * M_PI / 2.);
      w[i] = (float)sin(.5 * M_PI * s * s);
    }
    computed[n] = w;
  }
  return computed[n];
}

const float *_vorbis_window_get(int n) { return window_for(n); }

/* Shapes block W of a stream: zero outside the overlaps with its neighbours,
 * the rising window over the left overlap and the falling one over the right,
 * exactly as window.c does it. */
void _vorbis_apply_window(float *d, int *winno, long *blocksizes, int lW, int W, int nW) {
  lW = W ? lW : 0;
  nW = W ? nW : 0;
  const float *left = window_for(winno[lW]);
  const float *right = window_for(winno[nW]);
  const long n = blocksizes[W];
  const long ln = blocksizes[lW];
  const long rn = blocksizes[nW];
  const long leftBegin = n / 4 - ln / 4;
  const long leftEnd = leftBegin + ln / 2;
  const long rightBegin = n / 2 + n / 4 - rn / 4;
  const long rightEnd = rightBegin + rn / 2;
  long i = 0;
  for (; i < leftBegin; i++) d[i] = 0.f;
  for (long p = 0; i < leftEnd; i++, p++) d[i] *= left[p];
  for (long p = rn / 2 - 1, j = rightBegin; j < rightEnd; j++, p--) d[j] *= right[p];
  for (i = rightEnd; i < n; i++) d[i] = 0.f;
}
