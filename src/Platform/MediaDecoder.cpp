/*
 * Demuxes a media file with FFmpeg and turns its best video and audio streams into BGRA pictures
 * and interleaved 16-bit sound. Open builds a complete Impl and installs it only when at least one
 * stream is usable. Next then loops: it drains a decoder, reads a packet and sends it to the
 * decoder of its stream. Both decoders share one packet and one frame, so a frame is converted and
 * released before the next is received. At the end of the file each decoder is flushed, video
 * first, and after that Next answers End.
 */
#include "Platform/MediaDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <mutex>

namespace Platform {

namespace {
// Pictures beyond this are refused: the size comes from an untrusted file.
constexpr int kMaxPictureSide = 4096;

// The log level is process-wide in FFmpeg, so one call serves every decoder, even when two threads
// open files at once.
void QuietLibraries() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// One stream's codec and how far it has got. A null codec means the stream was not opened or was
// refused; index -1 then matches no packet, since stream indices start at 0.
struct StreamDecoder {
    int index = -1;
    AVCodecContext* codec = nullptr;
    bool flushed = false; // the end-of-stream packet was sent
    bool done = false;    // every frame has been received

    bool Open(AVFormatContext* format, AVMediaType type) {
        int found = av_find_best_stream(format, type, -1, -1, nullptr, 0);
        if (found < 0)
            return false;
        AVStream* stream = format->streams[found];
        const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
        if (!decoder)
            return false;
        codec = avcodec_alloc_context3(decoder);
        if (!codec || avcodec_parameters_to_context(codec, stream->codecpar) < 0 ||
            avcodec_open2(codec, decoder, nullptr) < 0) {
            Close();
            return false;
        }
        index = found;
        return true;
    }
    void Close() {
        // Also sets codec to null, so closing twice, or without opening, does no harm.
        avcodec_free_context(&codec);
        index = -1;
        flushed = done = false;
    }
    // Stays true after the flush packet until the codec reports its end, because delayed frames
    // may still be inside.
    bool Active() const { return codec && !done; }
};
} // namespace

struct MediaDecoder::Impl {
    AVFormatContext* format = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    StreamDecoder video;
    StreamDecoder audio;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    int width = 0;
    int height = 0;
    int outChannels = 0;
    int outRate = 0;
    int64_t frameMs = 40;
    int64_t lastVideoMs = -1;
    // The decoder that may still hold frames from the last packet.
    StreamDecoder* draining = nullptr;

    // These calls accept null, so an Impl abandoned halfway through Open is cleaned up the same
    // way.
    ~Impl() {
        sws_freeContext(scaler);
        swr_free(&resampler);
        video.Close();
        audio.Close();
        av_frame_free(&frame);
        av_packet_free(&packet);
        avformat_close_input(&format);
    }

    // Sets up conversion to 16-bit at the source's own rate. Mono stays mono and anything wider is
    // mixed to stereo, so 6 channels give outChannels 2.
    bool OpenResampler() {
        AVChannelLayout in{};
        // Some streams state only a channel count, or none: the default layout for that count is
        // used, and 0 becomes mono.
        if (audio.codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || audio.codec->ch_layout.nb_channels <= 0)
            av_channel_layout_default(&in, std::max(1, audio.codec->ch_layout.nb_channels));
        else if (av_channel_layout_copy(&in, &audio.codec->ch_layout) < 0)
            return false;
        outChannels = in.nb_channels == 1 ? 1 : 2;
        outRate = audio.codec->sample_rate;
        AVChannelLayout out{};
        av_channel_layout_default(&out, outChannels);
        int ok = swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_S16, outRate, &in, audio.codec->sample_fmt,
                                     audio.codec->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
        // False for a rate outside 1..384000 or a failed setup; Open then gives up the sound only.
        return ok >= 0 && outRate > 0 && outRate <= 384000 && swr_init(resampler) >= 0;
    }

    // Scales to the size fixed at Open, so the output size stays the same even if the stream
    // changes its frame size midway.
    bool ConvertPicture(VideoFrame& out) {
        if (frame->width <= 0 || frame->height <= 0 || frame->width > kMaxPictureSide ||
            frame->height > kMaxPictureSide)
            return false;
        // Reuses the scaler while the frame's size and pixel format stay the same, and replaces it
        // when they change.
        scaler = sws_getCachedContext(scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                      width, height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler)
            return false;
        out.width = width;
        out.height = height;
        out.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFF000000u);
        uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(out.pixels.data()), nullptr, nullptr, nullptr};
        // Bytes per row: a width of 640 gives a stride of 2560.
        int dstStride[4] = {width * 4, 0, 0, 0};
        sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
        // The picture is shown opaque whatever the source's alpha says.
        for (uint32_t& p : out.pixels)
            p |= 0xFF000000u;
        int64_t ts = frame->best_effort_timestamp;
        AVRational base = format->streams[video.index]->time_base;
        // Converts stream ticks to milliseconds: 45000 ticks at a time base of 1/90000 give 500.
        // Without a stamp the picture follows the last one by frameMs, so a first picture gets -1
        // + 40 = 39.
        int64_t ms = ts == AV_NOPTS_VALUE ? lastVideoMs + frameMs : av_rescale_q(ts, base, AVRational{1, 1000});
        // A negative time becomes 0 for the first picture; later ones continue from the last time.
        if (ms < 0)
            ms = lastVideoMs < 0 ? 0 : lastVideoMs + frameMs;
        lastVideoMs = ms;
        out.timeMs = ms;
        return true;
    }

    // Appends to out: grows it by the resampler's upper bound, converts into the new part, then
    // cuts it back to what was delivered. An error leaves out at its old length.
    bool ConvertSound(std::vector<int16_t>& out) {
        int capacity = swr_get_out_samples(resampler, frame->nb_samples);
        if (capacity <= 0)
            return false;
        size_t old = out.size();
        // Sample counts are per channel, so a capacity of 1024 in stereo adds 2048 values.
        out.resize(old + static_cast<size_t>(capacity) * static_cast<size_t>(outChannels));
        uint8_t* dst = reinterpret_cast<uint8_t*>(out.data() + old);
        int got = swr_convert(resampler, &dst, capacity, const_cast<const uint8_t**>(frame->extended_data),
                              frame->nb_samples);
        out.resize(old + static_cast<size_t>(std::max(got, 0)) * static_cast<size_t>(outChannels));
        return got > 0;
    }

    // Takes the next frame out of one decoder; false when it has none now.
    bool Receive(StreamDecoder& d, VideoFrame& picture, std::vector<int16_t>& sound, Result& result) {
        while (d.Active()) {
            int r = avcodec_receive_frame(d.codec, frame);
            // The decoder needs another packet and stays active; any other error, the end of the
            // stream included, retires it for good.
            if (r == AVERROR(EAGAIN))
                return false;
            if (r < 0) {
                d.done = true;
                return false;
            }
            bool ok = &d == &video ? ConvertPicture(picture) : ConvertSound(sound);
            av_frame_unref(frame);
            // A frame that could not be converted is dropped and the loop asks for the next one.
            if (ok) {
                result = &d == &video ? Result::Video : Result::Audio;
                return true;
            }
        }
        return false;
    }
};

MediaDecoder::MediaDecoder() = default;
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
MediaDecoder::~MediaDecoder() = default;

bool MediaDecoder::Open(const std::string& nativePath, bool wantVideo, bool wantAudio) {
    Close();
    QuietLibraries();
    // Built locally, so every early return frees what was opened and leaves the decoder closed.
    auto impl = std::make_unique<Impl>();
    if (avformat_open_input(&impl->format, nativePath.c_str(), nullptr, nullptr) < 0)
        return false;
    if (avformat_find_stream_info(impl->format, nullptr) < 0)
        return false;
    if (wantVideo && impl->video.Open(impl->format, AVMEDIA_TYPE_VIDEO)) {
        impl->width = impl->video.codec->width;
        impl->height = impl->video.codec->height;
        // An empty or oversized picture drops only the video; the sound can still be used.
        if (impl->width <= 0 || impl->height <= 0 || impl->width > kMaxPictureSide || impl->height > kMaxPictureSide)
            impl->video.Close();
        else {
            AVRational rate = impl->format->streams[impl->video.index]->avg_frame_rate;
            // Milliseconds per frame, kept within 1..1000: a rate of 30000/1001 gives 1001000 /
            // 30000 = 33. Without a usable rate the default of 40 stays.
            if (rate.num > 0 && rate.den > 0)
                impl->frameMs = std::clamp<int64_t>(1000 * rate.den / rate.num, 1, 1000);
        }
    }
    if (wantAudio && impl->audio.Open(impl->format, AVMEDIA_TYPE_AUDIO) && !impl->OpenResampler())
        impl->audio.Close();
    if (!impl->video.codec && !impl->audio.codec)
        return false;
    impl->packet = av_packet_alloc();
    impl->frame = av_frame_alloc();
    if (!impl->packet || !impl->frame)
        return false;
    m = std::move(impl);
    return true;
}

void MediaDecoder::Close() { m.reset(); }

bool MediaDecoder::HasVideo() const { return m && m->video.codec; }
bool MediaDecoder::HasAudio() const { return m && m->audio.codec; }
int MediaDecoder::Width() const { return m ? m->width : 0; }
int MediaDecoder::Height() const { return m ? m->height : 0; }
int MediaDecoder::Channels() const { return m ? m->outChannels : 0; }
int MediaDecoder::SampleRate() const { return m ? m->outRate : 0; }
int64_t MediaDecoder::FrameDurationMs() const { return m ? m->frameMs : 40; }

int64_t MediaDecoder::DurationMs() const {
    if (!m || m->format->duration == AV_NOPTS_VALUE || m->format->duration <= 0)
        return 0;
    // The container counts in microseconds, so 2500000 becomes 2500.
    return av_rescale(m->format->duration, 1000, AV_TIME_BASE);
}

MediaDecoder::Result MediaDecoder::Next(VideoFrame& picture, std::vector<int16_t>& sound) {
    if (!m)
        return Result::End;
    Impl& d = *m;
    Result result = Result::End;
    for (;;) {
        // Frames left from the last packet come first: one packet can hold several, and a codec
        // may refuse input until they are taken out.
        if (d.draining && d.Receive(*d.draining, picture, sound, result))
            return result;
        d.draining = nullptr;
        if (!d.video.Active() && !d.audio.Active())
            return Result::End;
        int r = av_read_frame(d.format, d.packet);
        if (r < 0) {
            // End of the file (or a read error): let each decoder give out what it holds.
            for (StreamDecoder* s : {&d.video, &d.audio}) {
                if (!s->Active())
                    continue;
                // The null packet starts the flush and is sent once per decoder.
                if (!s->flushed) {
                    avcodec_send_packet(s->codec, nullptr);
                    s->flushed = true;
                }
                if (d.Receive(*s, picture, sound, result)) {
                    // Lets the next call go on with this decoder before it touches the file again.
                    d.draining = s;
                    return result;
                }
                s->done = true;
            }
            return Result::End;
        }
        // Stays null for packets of other streams or of a finished decoder; they are just
        // released.
        StreamDecoder* target = nullptr;
        if (d.packet->stream_index == d.video.index && d.video.Active())
            target = &d.video;
        else if (d.packet->stream_index == d.audio.index && d.audio.Active())
            target = &d.audio;
        // A damaged packet is skipped; the decoder goes on with the next one.
        if (target && avcodec_send_packet(target->codec, d.packet) >= 0)
            d.draining = target;
        av_packet_unref(d.packet);
    }
}

} // namespace Platform
