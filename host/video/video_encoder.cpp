// The video module: VideoEncoder over FFmpeg's libraries (see host/video/video_encoder.h).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/core/sharp_scale.h"
#include "host/video/video_encoder.h"
#include "pc/vga_status.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace host {

namespace {

// Compares the two rates by cross-multiplying, so nothing is rounded: 125875 x 800 x 449 and
// 25175000 x 1796 are both 45214300000. That is too big for 32 bits, hence the 64-bit start.
static_assert(std::int64_t(kVgaRateNum) * pc::vga_beam::kDotsPerLine * pc::vga_beam::kLinesPerFrame ==
              pc::vga_beam::kDotClock * kVgaRateDen);

// A quick search: the window records in real time, and headless runs stay faster than
// real time on a busy machine (the lossless kind loses nothing by it).
constexpr char kPreset[] = "superfast";
// A keyframe every second or so, for seeking; an .mp4 fragment starts at each.
constexpr int kKeyframeInterval = 70;
// Fixed numbers of threads keep the bytes of a run the same on every machine.
constexpr int kEncoderThreads = 8, kConversionThreads = 4;
constexpr std::int64_t kAacBitRate = 192'000;
// The .mp4 is for sharing: x264's quality 25 puts the busiest scene (wavetext's waves)
// at about 10 Mbit/s, what sharing sites ask for at 1080 lines; quality 18 put it at
// 25. A cap on the rate (x264's VBV) would let quieter scenes keep a higher quality,
// but its encoder threads make the bytes differ from run to run.
constexpr char kShareQuality[] = "25";

std::string av_message(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// FFmpeg's free functions take the address of a pointer in order to null it; here that is the
// deleter's own copy, as unique_ptr has already let go of its pointer.
struct CodecDeleter {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using CodecPtr = std::unique_ptr<AVCodecContext, CodecDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

FramePtr new_frame() {
  FramePtr f(av_frame_alloc());
  if (!f) throw VideoError("out of memory");
  return f;
}

// One file's encoding state. open() sets up both streams and writes the header. Pictures are drawn
// into `picture`, which emit() sends as often as the output rate needs; samples are converted into
// `fifo` and leave it in encoder-sized frames. Both ways end in send() and drain(), which write
// the packets, and finish() empties the encoders before the trailer.
struct Encoding : VideoEncoder {
  explicit Encoding(const VideoRequest& r)
      : archive(r.archive),
        shape(r.shape),
        first_frame(r.first_frame),
        first_sample(r.first_sample),
        next_sample(r.next_sample) {
    if (!shape.width) shape.width = kShareWidth, shape.height = kShareHeight;
  }

  std::uint64_t frames_written() const override { return next_output; }

  bool archive = false;
  VideoShape shape;
  std::uint64_t first_frame = 0, first_sample = 0;
  std::uint64_t next_sample = 0;  // the run's sample that sound() gets next
  // The raw pointers here are owned and freed by the destructor; the two streams belong to
  // `format` and go with it.
  AVFormatContext* format = nullptr;
  bool header_written = false, trailer_tried = false;
  AVStream* video_stream = nullptr;
  AVStream* audio_stream = nullptr;
  CodecPtr video, audio;
  FramePtr picture, sound;
  FramePtr rgb_frame;  // wraps `rgb`
  PacketPtr packet{av_packet_alloc()};
  SwsContext* to_yuv = nullptr;
  SwrContext* to_audio = nullptr;
  AVAudioFifo* fifo = nullptr;
  std::optional<SharpScaler> scaler;
  std::vector<std::uint8_t> rgb;  // the .mp4's picture before the colour conversion
  std::uint64_t next_output = 0;  // the next output frame's number
  // Counted in samples, the unit of the sound's time base: after a frame of 1024 samples at 0, the
  // next one starts at 1024.
  std::int64_t audio_pts = 0;
  bool have_picture = false;

  // Also runs when open() throws halfway, so each raw pointer may still be null: the sws and swr
  // calls accept that, the others are tested first.
  ~Encoding() override {
    sws_freeContext(to_yuv);
    swr_free(&to_audio);
    if (fifo) av_audio_fifo_free(fifo);
    if (format) {
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }

  void check(int code, const std::string& what) {
    if (code < 0) throw VideoError(what + ": " + av_message(code));
  }

  // Makes the context and the stream but does not open the encoder: the caller fills in its
  // settings first. The global header flag must be set before opening too, as it decides whether
  // the codec's headers go to the container or into the packets.
  AVCodecContext* open_codec(const char* name, AVStream*& stream, CodecPtr& ctx) {
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (!codec) throw VideoError(std::string("this FFmpeg has no ") + name + " encoder");
    ctx.reset(avcodec_alloc_context3(codec));
    stream = avformat_new_stream(format, nullptr);
    if (!ctx || !stream) throw VideoError("out of memory");
    if (format->oformat->flags & AVFMT_GLOBALHEADER) ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    ctx->flags |= AV_CODEC_FLAG_BITEXACT;
    return ctx.get();
  }

  void add_video() {
    AVCodecContext* c = open_codec(archive ? "libx264rgb" : "libx264", video_stream, video);
    c->width = archive ? kArchiveWidth : shape.width;
    c->height = archive ? kArchiveHeight : shape.height;
    // One tick is one output frame, so a frame's number can serve as its timestamp: 1/60 s at 60
    // fps, 1796/125875 s at the VGA's own rate.
    c->time_base = shape.fps ? AVRational{1, shape.fps} : AVRational{kVgaRateDen, kVgaRateNum};
    c->framerate = av_inv_q(c->time_base);
    c->gop_size = kKeyframeInterval;
    c->thread_count = kEncoderThreads;
    if (archive) {
      // 720 x 4 and 320 x 9 make 2880; 400 lines shown as a 4:3 picture 533 1/3 wide.
      c->sample_aspect_ratio = {kArchiveHeight * 4, kArchiveWidth * 3};
      // Lowest terms: 1600:8640 becomes 5:27, and 2880 x 5/27 gives the 533 1/3.
      av_reduce(&c->sample_aspect_ratio.num, &c->sample_aspect_ratio.den, c->sample_aspect_ratio.num,
                c->sample_aspect_ratio.den, 1 << 20);
      c->pix_fmt = AV_PIX_FMT_RGB24;
      av_opt_set(c->priv_data, "preset", kPreset, 0);
      av_opt_set(c->priv_data, "qp", "0", 0);
    } else {
      c->sample_aspect_ratio = {1, 1};
      c->pix_fmt = AV_PIX_FMT_YUV420P;
      c->color_primaries = AVCOL_PRI_BT709;
      c->color_trc = AVCOL_TRC_BT709;
      c->colorspace = AVCOL_SPC_BT709;
      c->color_range = AVCOL_RANGE_MPEG;
      av_opt_set(c->priv_data, "preset", kPreset, 0);
      av_opt_set(c->priv_data, "crf", kShareQuality, 0);
      av_opt_set(c->priv_data, "profile", "high", 0);
    }
    check(avcodec_open2(c, nullptr, nullptr), "the video encoder");
    // Copied only after the encoder is open, since opening it produces the header data that the
    // container needs.
    check(avcodec_parameters_from_context(video_stream->codecpar, c), "the video stream");
    video_stream->time_base = c->time_base;
    video_stream->avg_frame_rate = video_stream->r_frame_rate = c->framerate;
    video_stream->sample_aspect_ratio = c->sample_aspect_ratio;

    picture = new_frame();
    picture->format = c->pix_fmt;
    picture->width = c->width;
    picture->height = c->height;
    check(av_frame_get_buffer(picture.get(), 0), "a picture");
    if (!archive) {
      rgb.assign(std::size_t(c->width) * std::size_t(c->height) * 3, 0);
      rgb_frame = new_frame();
      rgb_frame->format = AV_PIX_FMT_RGB24;
      rgb_frame->width = c->width;
      rgb_frame->height = c->height;
      to_yuv = sws_alloc_context();
      if (!to_yuv) throw VideoError("out of memory");
      av_opt_set_int(to_yuv, "srcw", c->width, 0);
      av_opt_set_int(to_yuv, "srch", c->height, 0);
      av_opt_set_int(to_yuv, "src_format", AV_PIX_FMT_RGB24, 0);
      av_opt_set_int(to_yuv, "dstw", c->width, 0);
      av_opt_set_int(to_yuv, "dsth", c->height, 0);
      av_opt_set_int(to_yuv, "dst_format", AV_PIX_FMT_YUV420P, 0);
      av_opt_set_int(to_yuv, "sws_flags", SWS_BILINEAR, 0);
      av_opt_set_int(to_yuv, "threads", kConversionThreads, 0);
      check(sws_init_context(to_yuv, nullptr, nullptr), "the colour conversion to yuv420p");
      // The 1 marks the RGB input as full range and the first 0 the output as limited range, which
      // must agree with the colour tags set on the encoder above. The last three values leave
      // brightness, contrast and saturation alone (1 << 16 is 1.0).
      sws_setColorspaceDetails(to_yuv, sws_getCoefficients(SWS_CS_DEFAULT), 1, sws_getCoefficients(SWS_CS_ITU709),
                               0, 0, 1 << 16, 1 << 16);
    }
  }

  void add_audio(unsigned rate) {
    AVCodecContext* c = open_codec(archive ? "flac" : "aac", audio_stream, audio);
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    check(av_channel_layout_copy(&c->ch_layout, &stereo), "the sound's channels");
    c->sample_rate = int(rate);
    c->sample_fmt = archive ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_FLTP;
    c->time_base = {1, int(rate)};
    if (!archive) c->bit_rate = kAacBitRate;
    check(avcodec_open2(c, nullptr, nullptr), "the sound encoder");
    check(avcodec_parameters_from_context(audio_stream->codecpar, c), "the sound stream");
    audio_stream->time_base = c->time_base;
    // Only the sample format changes: 16-bit interleaved input stays so for FLAC and becomes
    // planar float for AAC. With equal rates on both sides, no resampling takes place.
    check(swr_alloc_set_opts2(&to_audio, &stereo, c->sample_fmt, c->sample_rate, &stereo, AV_SAMPLE_FMT_S16,
                              c->sample_rate, 0, nullptr),
          "the sample conversion");
    check(swr_init(to_audio), "the sample conversion");
    // Room for one sample is enough to start with, as the FIFO grows when written to.
    fifo = av_audio_fifo_alloc(c->sample_fmt, 2, 1);
    if (!fifo) throw VideoError("out of memory");
    sound = new_frame();
  }

  // An encoder that takes frames of any length reports 0, and then gets 4096 samples at a time.
  // Valid only once the encoder is open.
  int audio_frame_size() const { return audio->frame_size > 0 ? audio->frame_size : 4096; }

  // Writes to `path`; the messages call it `name`.
  void open(const std::string& path, const std::string& name, unsigned rate) {
    if (!packet) throw VideoError("out of memory");
    av_log_set_level(AV_LOG_QUIET);  // failures are reported here, in one line
    check(avformat_alloc_output_context2(&format, nullptr, archive ? "matroska" : "mp4", nullptr), name);
    format->flags |= AVFMT_FLAG_BITEXACT;  // no random identifiers or dates: a run gives the same bytes
    add_video();
    add_audio(rate);
    // The file is opened after both encoders, so a missing codec or a refused setting is reported
    // before anything is written.
    int code = avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (code < 0) throw VideoError("cannot write " + name + ": " + av_message(code));
    AVDictionary* options = nullptr;
    // A fragmented file carries its index piece by piece, so a run cut short leaves the finished
    // fragments playable without a trailer.
    if (!archive) av_dict_set(&options, "movflags", "frag_keyframe+empty_moov+delay_moov+default_base_moof", 0);
    code = avformat_write_header(format, &options);
    av_dict_free(&options);
    check(code, "cannot write " + name);
    header_written = true;
    // Pushes the header out of the buffer now, so that a full disk, say, shows up in pb->error
    // here and not some frames later.
    avio_flush(format->pb);
    check(format->pb->error, "cannot write " + name);
  }

  // Every packet the encoder has ready goes to the file.
  void drain(AVCodecContext* c, AVStream* s) {
    for (;;) {
      int code = avcodec_receive_packet(c, packet.get());
      // EAGAIN means the encoder wants more input; EOF comes once it has been flushed and emptied.
      if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return;
      check(code, "encoding");
      // Writing the header may have changed the stream's time base. Matroska counts milliseconds,
      // so frame 70 at the VGA's rate (0.99877 s) becomes 999.
      av_packet_rescale_ts(packet.get(), c->time_base, s->time_base);
      packet->stream_index = s->index;
      check(av_interleaved_write_frame(format, packet.get()), "writing");
      check(format->pb->error, "writing");
    }
  }

  // A null `f` tells the encoder that no more input comes, and drain() then fetches all it still
  // holds. Draining after each frame also keeps the encoder ready to accept the next one.
  void send(AVCodecContext* c, AVStream* s, AVFrame* f) {
    check(avcodec_send_frame(c, f), "encoding");
    drain(c, s);
  }

  // The archive's frame: each pixel repeated across and down to fill 2880 x 400.
  void fill_archive(const pc::Frame& f) {
    // A 320 x 200 picture gives 9 across and 2 down, a 720 x 400 one 4 and 1. put_picture() has
    // checked that both divisions come out even.
    const int across = kArchiveWidth / f.width, down = kArchiveHeight / f.height;
    for (int y = 0; y < kArchiveHeight; ++y) {
      const std::uint8_t* in = &f.rgb[std::size_t(y / down) * std::size_t(f.width) * 3];
      // Rows are found through linesize, since FFmpeg may pad them beyond 2880 x 3 bytes.
      std::uint8_t* out = picture->data[0] + std::ptrdiff_t(y) * picture->linesize[0];
      for (int x = 0; x < f.width; ++x, in += 3)
        for (int r = 0; r < across; ++r, out += 3) std::memcpy(out, in, 3);
    }
  }

  void fill_share(const pc::Frame& f) {
    Fit fit = fit_4_3(shape.width, shape.height);
    // The scaler is kept between frames and rebuilt only when the source size changes, as on a
    // switch between text and graphics.
    if (!scaler || scaler->source_width() != f.width || scaler->source_height() != f.height)
      scaler.emplace(f.width, f.height, fit.width, fit.height);
    const int stride = shape.width * 3;
    // Starts at the fitted picture's top left corner: with a width of 1920 and fit.x at 240, that
    // is 720 bytes into a row of 5760. The border around it keeps the zeros from add_video().
    scaler->scale(f.rgb.data(), &rgb[std::size_t(fit.y) * std::size_t(stride) + std::size_t(fit.x) * 3], stride);
    rgb_frame->data[0] = rgb.data();
    rgb_frame->linesize[0] = stride;
    check(sws_scale_frame(to_yuv, picture.get(), rgb_frame.get()), "the colour conversion");
  }

  void emit() {
    // The encoder may still hold the buffer from the last send. This call then copies it, contents
    // included, which is why a held picture can be sent again.
    check(av_frame_make_writable(picture.get()), "a picture");
    picture->pts = std::int64_t(next_output++);
    send(video.get(), video_stream, picture.get());
  }

  // The VGA frame that the next output frame shows.
  std::uint64_t next_shows() const {
    // At 60 fps output frame 5 shows VGA frame 5 and output frame 6 shows frame 7 (6 x 125875 /
    // 107760 is 7.008), both counted from first_frame; frame 6 is passed over.
    return first_frame + (shape.fps ? vga_frame_shown(next_output, shape.fps) : next_output);
  }

  // The output frames that show VGA frames before `n` repeat the picture held.
  void repeat_until(std::uint64_t n) {
    while (have_picture && next_shows() < n) emit();
  }

  void put_picture(const pc::Frame& f) override {
    repeat_until(f.number);
    // At a low rate the stream passes over some frames: at 30 fps output frame 1 already shows VGA
    // frame 2, so frame 1 ends here.
    if (next_shows() != f.number) return;
    if (f.width <= 0 || f.height <= 0 || kArchiveWidth % f.width || kArchiveHeight % f.height)
      throw VideoError("a picture of " + std::to_string(f.width) + "x" + std::to_string(f.height));
    check(av_frame_make_writable(picture.get()), "a picture");
    if (archive) fill_archive(f);
    else fill_share(f);
    // A rate above the VGA's shows one picture several times: at 140 fps output frames 0 and 1
    // both show VGA frame 0, so the loop below emits twice.
    have_picture = true;
    while (next_shows() == f.number) emit();
  }

  void put_samples(const std::int16_t* lr, std::size_t frames) override {
    // Blocks are numbered from the start of the run, and what lies before first_sample is cut off.
    // With next_sample 1000, first_sample 1500 and a block of 800, 500 are skipped (1000 values of
    // `lr`) and 300 kept.
    std::uint64_t index = next_sample;
    next_sample += frames;
    if (index + frames <= first_sample) return;
    if (index < first_sample) {
      std::size_t skip = std::size_t(first_sample - index);
      lr += 2 * skip, frames -= skip;
    }
    const std::uint8_t* in[] = {reinterpret_cast<const std::uint8_t*>(lr)};
    std::uint8_t** planes = nullptr;
    check(av_samples_alloc_array_and_samples(&planes, nullptr, 2, int(frames), audio->sample_fmt, 0), "sound");
    int got = swr_convert(to_audio, planes, int(frames), in, int(frames));
    int code = got < 0 ? got : av_audio_fifo_write(fifo, reinterpret_cast<void**>(planes), got);
    // Both allocations, the samples and the array of plane pointers, are freed before check() can
    // throw.
    av_freep(&planes[0]);
    av_freep(&planes);
    check(code, "sound");
    while (av_audio_fifo_size(fifo) >= audio_frame_size()) put_sound(audio_frame_size());
  }

  void put_sound(int n) {
    // Drops the last buffer, which the encoder may still be reading, and takes a new one below;
    // format, channels and nb_samples must be set first because they decide its size.
    av_frame_unref(sound.get());
    sound->nb_samples = n;
    sound->format = audio->sample_fmt;
    sound->sample_rate = audio->sample_rate;
    check(av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout), "sound");
    check(av_frame_get_buffer(sound.get(), 0), "sound");
    av_audio_fifo_read(fifo, reinterpret_cast<void**>(sound->data), n);
    sound->pts = audio_pts;
    audio_pts += n;
    send(audio.get(), audio_stream, sound.get());
  }

  // Counts what the muxer has written, including bytes still in the I/O buffer; 0 again once the
  // file is closed.
  std::uint64_t bytes() const override {
    return format && format->pb ? std::uint64_t(std::max<std::int64_t>(0, avio_tell(format->pb))) : 0;
  }

  void close_after_failure() override {
    // A trailer needs a header before it and may be written only once. Its result is ignored, as
    // the first failure is the one to report.
    if (header_written && !trailer_tried && format->pb) av_write_trailer(format);
    if (format->pb) avio_closep(&format->pb);
  }

  void finish(std::uint64_t last_frame, const pc::Frame& screen) override {
    if (!have_picture) {  // a file no player could read otherwise
      pc::Frame f = screen;
      // Takes the number that the stream expects next, so that put_picture() accepts the picture.
      f.number = next_shows();
      put_picture(f);
    }
    // repeat_until() stops short of its argument, so the + 1 makes last_frame itself count.
    repeat_until(last_frame + 1);
    // The rest is usually shorter than a full frame, which an encoder accepts only as its last
    // one, so this must come just before the flush.
    if (int rest = av_audio_fifo_size(fifo)) put_sound(rest);
    send(audio.get(), audio_stream, nullptr);
    if (next_output > 0) send(video.get(), video_stream, nullptr);
    // Set before the attempt, so that close_after_failure() does not try a second trailer if this
    // one fails.
    trailer_tried = true;
    check(av_write_trailer(format), "writing");
    check(format->pb->error, "writing");
    check(avio_closep(&format->pb), "closing");
  }
};

}  // namespace

}  // namespace host

// The caller owns the encoder returned. Exceptions are turned into text here, cut to error_size if
// need be, so none crosses the C entry point.
extern "C" host::VideoEncoder* dosintros_video_encoder(const host::VideoRequest* request, char* error,
                                                       std::size_t error_size) {
  try {
    auto e = std::make_unique<host::Encoding>(*request);
    e->open(request->path, request->name, request->sample_rate);  // a failure closes what it opened
    return e.release();
  } catch (const std::exception& e) {  // VideoError, or out of memory
    std::snprintf(error, error_size, "%s", e.what());
    return nullptr;
  }
}
