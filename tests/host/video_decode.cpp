/*
 * Decodes a whole video file into memory. Once the file is open and probed, a decoder is set up
 * for the best video and the best audio stream and their descriptions are copied. Each packet then
 * goes to its stream's decoder, and the frames that come back are taken at once as pictures or
 * samples. At the end both decoders are flushed before they are freed. A file that cannot be
 * opened or probed comes back with opened false and the defaults elsewhere.
 */
#include "tests/host/video_decode.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

namespace {

struct Stream {
  // Negative when the file has no such stream; codec then stays null, and decode_video tests that
  // before it uses the stream.
  int index = -1;
  AVCodecContext* codec = nullptr;
};

Stream open_stream(AVFormatContext* f, AVMediaType type) {
  Stream s;
  s.index = av_find_best_stream(f, type, -1, -1, nullptr, 0);
  if (s.index < 0) return s;
  const AVCodecParameters* p = f->streams[s.index]->codecpar;
  const AVCodec* c = avcodec_find_decoder(p->codec_id);
  s.codec = avcodec_alloc_context3(c);
  avcodec_parameters_to_context(s.codec, p);
  s.codec->thread_count = 1;
  avcodec_open2(s.codec, c, nullptr);
  return s;
}

void take_picture(DecodedVideo& d, const AVFrame* fr, AVRational tb) {
  std::vector<std::uint8_t> px;
  if (fr->format == AV_PIX_FMT_GBRP) {  // planes G, B, R
    px.resize(std::size_t(fr->width) * std::size_t(fr->height) * 3);
    for (int y = 0; y < fr->height; ++y)
      for (int x = 0; x < fr->width; ++x) {
        std::uint8_t* o = &px[(std::size_t(y) * std::size_t(fr->width) + std::size_t(x)) * 3];
        // A plane's linesize may exceed the width because of padding, so rows are addressed
        // through it.
        o[0] = fr->data[2][y * fr->linesize[2] + x];
        o[1] = fr->data[0][y * fr->linesize[0] + x];
        o[2] = fr->data[1][y * fr->linesize[1] + x];
      }
  } else {
    // Only plane 0, the luma, is kept, row by row so that the padding stays out.
    for (int y = 0; y < fr->height; ++y)
      px.insert(px.end(), fr->data[0] + y * fr->linesize[0], fr->data[0] + y * fr->linesize[0] + fr->width);
  }
  d.pictures.push_back(std::move(px));
  d.picture_times.push_back(double(fr->best_effort_timestamp) * av_q2d(tb));
}

void take_sound(DecodedVideo& d, const AVFrame* fr, AVRational tb) {
  // The count is still zero only until the first sound arrives, so later frames leave this time
  // alone.
  if (d.sample_frames == 0) d.first_sample_time = double(fr->best_effort_timestamp) * av_q2d(tb);
  d.sample_frames += std::size_t(fr->nb_samples);
  // Sound in another format, such as the planar floats of the AAC decoder, is counted but not
  // stored.
  if (fr->format != AV_SAMPLE_FMT_S16) return;
  const auto* s = reinterpret_cast<const std::int16_t*>(fr->data[0]);
  // nb_samples counts per channel, so a stereo frame holds twice as many values.
  d.samples.insert(d.samples.end(), s, s + 2 * fr->nb_samples);
}

void receive(DecodedVideo& d, Stream& s, AVFrame* fr, AVRational tb, bool picture) {
  // One packet may give no frame or several, so the decoder is emptied after each one.
  while (avcodec_receive_frame(s.codec, fr) == 0) {
    if (picture) take_picture(d, fr, tb);
    else take_sound(d, fr, tb);
    av_frame_unref(fr);
  }
}

}  // namespace

DecodedVideo decode_video(const std::string& path) {
  DecodedVideo d;
  av_log_set_level(AV_LOG_QUIET);
  AVFormatContext* f = nullptr;
  if (avformat_open_input(&f, path.c_str(), nullptr, nullptr) < 0) return d;
  // A failed open frees the context itself; from here on it has to be closed.
  if (avformat_find_stream_info(f, nullptr) < 0) {
    avformat_close_input(&f);
    return d;
  }
  d.opened = true;
  Stream v = open_stream(f, AVMEDIA_TYPE_VIDEO), a = open_stream(f, AVMEDIA_TYPE_AUDIO);
  if (v.codec) {
    AVStream* st = f->streams[v.index];
    d.video_codec = avcodec_get_name(st->codecpar->codec_id);
    d.pixel_format = av_get_pix_fmt_name(AVPixelFormat(st->codecpar->format));
    d.width = st->codecpar->width, d.height = st->codecpar->height;
    d.sar_num = st->codecpar->sample_aspect_ratio.num, d.sar_den = st->codecpar->sample_aspect_ratio.den;
    d.rate_num = st->r_frame_rate.num, d.rate_den = st->r_frame_rate.den;
  }
  if (a.codec) {
    AVStream* st = f->streams[a.index];
    d.audio_codec = avcodec_get_name(st->codecpar->codec_id);
    d.sample_rate = st->codecpar->sample_rate;
    d.channels = st->codecpar->ch_layout.nb_channels;
  }
  AVPacket* p = av_packet_alloc();
  AVFrame* fr = av_frame_alloc();
  while (av_read_frame(f, p) >= 0) {
    // Packets of other streams match neither and are dropped, but still unreferenced below.
    Stream* s = p->stream_index == v.index ? &v : p->stream_index == a.index ? &a : nullptr;
    if (s && s->codec && avcodec_send_packet(s->codec, p) == 0)
      receive(d, *s, fr, f->streams[p->stream_index]->time_base, s == &v);
    av_packet_unref(p);
  }
  for (Stream* s : {&v, &a}) {
    if (!s->codec) continue;
    // A null packet starts draining: frames the decoder held back, for reordering for instance,
    // come out now.
    avcodec_send_packet(s->codec, nullptr);
    receive(d, *s, fr, f->streams[s->index]->time_base, s == &v);
    avcodec_free_context(&s->codec);
  }
  av_frame_free(&fr);
  av_packet_free(&p);
  avformat_close_input(&f);
  return d;
}
