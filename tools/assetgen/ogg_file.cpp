/*
 * Turns interleaved samples into an Ogg Vorbis stream in memory, and decodes such a file again to
 * measure it. Encoding is a chain: samples go to the analyser in chunks, finished blocks become
 * packets, packets fill pages, and pages are appended to the output. The stages hold data back, so
 * the loop drains what is ready after each chunk, and an end mark brings out the rest. Reading
 * decodes the whole file, so the length it declares can be compared with what it yields.
 */
#include "ogg_file.h"

#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

// A page only points into libogg's own buffers, which later calls on the stream reuse, so its
// bytes are copied out at once.
void appendPage(std::vector<std::uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<std::uint8_t> encodeVorbis(const Samples& samples, int channels, long bitrate,
                                       int serial) {
  std::vector<std::uint8_t> out;
  vorbis_info vi;
  vorbis_info_init(&vi);
  // Only the nominal bitrate is set; -1 leaves the maximum and minimum open. If libvorbis refuses
  // the settings, the caller gets an empty vector.
  if (vorbis_encode_init(&vi, channels, static_cast<long>(kSampleRate), -1, bitrate, -1) != 0) {
    vorbis_info_clear(&vi);
    return {};
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "TITLE", "Antipodes");

  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);

  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  ogg_page page;
  // Audio starts on a fresh page, as players expect.
  while (ogg_stream_flush(&os, &page) != 0) appendPage(out, page);

  const long frames = static_cast<long>(samples.size()) / channels;
  constexpr long kChunk = 1024;
  long done = 0;
  bool eos = false;
  // With 2500 frames the passes take 1024, 1024 and 452, and a fourth finds none left and marks
  // the end. Empty input marks the end on the first pass.
  while (!eos) {
    const long n = std::min(kChunk, frames - done);
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (long i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c)
          buffer[c][i] = samples[static_cast<std::size_t>((done + i) * channels + c)];
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      done += n;
    } else {
      // End of stream: libvorbis then gives the last packet the exact length.
      vorbis_analysis_wrote(&vd, 0);
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet) == 1) {
        ogg_stream_packetin(&os, &packet);
        while (!eos && ogg_stream_pageout(&os, &page) != 0) {
          appendPage(out, page);
          if (ogg_page_eos(&page)) eos = true;
        }
      }
    }
    if (n <= 0 && !eos) {
      // Everything is analysed; push out whatever is still held.
      while (ogg_stream_flush(&os, &page) != 0) {
        appendPage(out, page);
        if (ogg_page_eos(&page)) eos = true;
      }
      // Set even if no page carried the end flag, so the loop cannot run on after the input is
      // used up.
      eos = true;
    }
  }

  // The info goes last because the analysis state refers to it.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

// On failure error says why, and facts may already be partly filled in. ov_clear also closes the
// file; it is not called when opening fails, as there is nothing to clear then.
bool readOggFacts(const std::string& path, OggFacts& facts, std::string& error) {
  OggVorbis_File vf;
  if (ov_fopen(path.c_str(), &vf) != 0) {
    error = "not a readable Ogg Vorbis file";
    return false;
  }
  const vorbis_info* vi = ov_info(&vf, -1);
  facts.channels = vi ? vi->channels : 0;
  facts.rate = vi ? vi->rate : 0;
  facts.frames = ov_pcm_total(&vf, -1);
  if (ov_streams(&vf) != 1) {
    ov_clear(&vf);
    error = "more than one logical stream";
    return false;
  }
  double sumSq = 0.0, peak = 0.0;
  long long count = 0;
  for (;;) {
    float** pcm = nullptr;
    int section = 0;
    const long got = ov_read_float(&vf, &pcm, 4096, &section);
    if (got < 0) {
      ov_clear(&vf);
      error = "decoding failed";
      return false;
    }
    if (got == 0) break;
    for (int c = 0; c < facts.channels; ++c)
      for (long i = 0; i < got; ++i) {
        const double v = pcm[c][i];
        peak = std::max(peak, std::fabs(v));
        sumSq += v * v;
        ++count;
      }
  }
  // count runs over all channels: 10 stereo frames add 20 to it and come back as 10 here. The RMS
  // is likewise taken over all channels together.
  facts.decodedFrames = facts.channels ? count / facts.channels : 0;
  facts.peak = peak;
  facts.rms = count ? std::sqrt(sumSq / static_cast<double>(count)) : 0.0;
  ov_clear(&vf);
  return true;
}

}  // namespace assetgen
