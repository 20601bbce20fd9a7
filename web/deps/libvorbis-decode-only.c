/* The game only decodes Vorbis, but libvorbis's decoder reaches its encoder
 * through shared tables (each mapping's forward and inverse functions side by
 * side) and shared clean-up. Leaving the encoder's files (psy.c, envelope.c,
 * bitrate.c, smallft.c, lpc.c, analysis.c) out of the page saves their code and
 * their large float tables; these definitions stand in for what the decoder's
 * files name from them.
 *
 * The clean-up functions run on every decoder's teardown and do what the
 * originals do. The rest are the encoder's analysis steps: decoding never calls
 * them, so reaching one is a fault of the build and stops the program. */
#include <stdlib.h>
#include <string.h>

#include "vorbis/codec.h"
#include "codec_internal.h"
#include "psy.h"
#include "smallft.h"
#include "bitrate.h"
#include "envelope.h"

static void encoder_only(void) { abort(); }

void drft_clear(drft_lookup *l) {
  if (l) {
    if (l->trigcache) _ogg_free(l->trigcache);
    if (l->splitcache) _ogg_free(l->splitcache);
    memset(l, 0, sizeof(*l));
  }
}
void vorbis_bitrate_clear(bitrate_manager_state *bm) { memset(bm, 0, sizeof(*bm)); }
int vorbis_bitrate_managed(vorbis_block *vb) {
  private_state *b = vb->vd->backend_state;
  return b && b->bms.managed ? 1 : 0;
}
void _vi_psy_free(vorbis_info_psy *i) {
  if (i) {
    memset(i, 0, sizeof(*i));
    _ogg_free(i);
  }
}
void _vp_global_free(vorbis_look_psy_global *look) {
  if (look) {
    memset(look, 0, sizeof(*look));
    _ogg_free(look);
  }
}

/* Only an encoder has these to clear or run. */
void _ve_envelope_clear(envelope_lookup *e) { (void)e; encoder_only(); }
void _vp_psy_clear(vorbis_look_psy *p) { (void)p; encoder_only(); }
void _vp_psy_init(vorbis_look_psy *p, vorbis_info_psy *vi, vorbis_info_psy_global *gi, int n, long rate) {
  (void)p; (void)vi; (void)gi; (void)n; (void)rate; encoder_only();
}
void drft_init(drft_lookup *l, int n) { (void)l; (void)n; encoder_only(); }
void drft_forward(drft_lookup *l, float *data) { (void)l; (void)data; encoder_only(); }
void _vp_noisemask(vorbis_look_psy *p, float *logmdct, float *logmask) {
  (void)p; (void)logmdct; (void)logmask; encoder_only();
}
void _vp_tonemask(vorbis_look_psy *p, float *logfft, float *logmask, float global_specmax,
                  float local_specmax) {
  (void)p; (void)logfft; (void)logmask; (void)global_specmax; (void)local_specmax; encoder_only();
}
void _vp_offset_and_mix(vorbis_look_psy *p, float *noise, float *tone, int offset_select,
                        float *logmask, float *mdct, float *logmdct) {
  (void)p; (void)noise; (void)tone; (void)offset_select; (void)logmask; (void)mdct; (void)logmdct;
  encoder_only();
}
void _vp_couple_quantize_normalize(int blobno, vorbis_info_psy_global *g, vorbis_look_psy *p,
                                   vorbis_info_mapping0 *vi, float **mdct, int **iwork, int *nonzero,
                                   int sliding_lowpass, int ch) {
  (void)blobno; (void)g; (void)p; (void)vi; (void)mdct; (void)iwork; (void)nonzero;
  (void)sliding_lowpass; (void)ch; encoder_only();
}
