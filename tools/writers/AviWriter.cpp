/*
 * Encodes ARGB pictures and optional mono samples into an AVI file through FFmpeg. WriteAviFile
 * checks the movie, then drives one Encoder: it opens the streams, writes the header, feeds
 * pictures and sound pieces in time order, drains the codecs and writes the trailer. Both streams
 * share one AVFrame and one AVPacket, so a frame is filled and sent before the next one is begun.
 * An early return at any stage leaves the cleanup to Encoder's destructor.
 */
#include "writers/AviWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

namespace kv2w {

namespace {
// Samples per audio frame; the last piece may be shorter. At 22050 Hz a full piece lasts about 46
// ms, so two or three pieces fall between pictures at 10 per second.
constexpr int kSoundPiece = 1024;

// Owns the FFmpeg objects of one output file. The pointers start as null so that the destructor
// works after a failure at any stage; audio and audioStream stay null for a movie without sound.
struct Encoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;

    ~Encoder() {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        // The output file has to be closed before the format context goes, because
        // avformat_free_context does not close it and the pointer to it would be lost.
        if (format && format->pb)
            avio_closep(&format->pb);
        avformat_free_context(format);
    }

    // Passes one frame to the codec and writes the packets that are ready, which may be none or
    // several. A null frame tells the codec that no more input follows, so the loop then empties
    // what it held back.
    bool Send(AVCodecContext* codec, AVStream* stream, AVFrame* f) {
        if (avcodec_send_frame(codec, f) < 0)
            return false;
        while (avcodec_receive_packet(codec, packet) == 0) {
            // Codec timestamps count pictures or samples, while the muxer may have chosen another
            // time base for the stream when the header was written.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // This call takes over the packet's data and leaves the packet blank, so the same one
            // can be used for the next receive.
            if (av_interleaved_write_frame(format, packet) < 0)
                return false;
        }
        return true;
    }

    // Has to run before the header is written, since the header is made from the stream parameters
    // copied here.
    bool OpenVideo(const AviMovie& m) {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
        videoStream = avformat_new_stream(format, nullptr);
        video = codec ? avcodec_alloc_context3(codec) : nullptr;
        if (!videoStream || !video)
            return false;
        video->width = m.width;
        video->height = m.height;
        // One tick per picture, which lets WritePicture use the picture index as the timestamp: at
        // 10 per second, index 5 is 0.5 s.
        video->time_base = AVRational{1, m.framesPerSecond};
        video->framerate = AVRational{m.framesPerSecond, 1};
        video->pix_fmt = AV_PIX_FMT_YUV420P;
        video->gop_size = 12;
        // Near-lossless, so tests can compare colours.
        video->flags |= AV_CODEC_FLAG_QSCALE;
        video->global_quality = FF_QP2LAMBDA * 2;
        // Containers with this flag want the codec headers stored once up front; the codec must
        // know that before it is opened.
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(video, codec, nullptr) < 0 ||
            avcodec_parameters_from_context(videoStream->codecpar, video) < 0)
            return false;
        videoStream->time_base = video->time_base;
        // An ARGB value such as 0xAARRGGBB lies in little-endian memory as B, G, R, A, hence BGRA.
        // The size stays the same; only the pixel format changes.
        scaler = sws_getContext(m.width, m.height, AV_PIX_FMT_BGRA, m.width, m.height, AV_PIX_FMT_YUV420P, SWS_BILINEAR,
                                nullptr, nullptr, nullptr);
        return scaler != nullptr;
    }

    bool OpenAudio(const AviMovie& m) {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
        audioStream = avformat_new_stream(format, nullptr);
        audio = codec ? avcodec_alloc_context3(codec) : nullptr;
        if (!audioStream || !audio)
            return false;
        audio->sample_fmt = AV_SAMPLE_FMT_S16;
        audio->sample_rate = m.soundRate;
        av_channel_layout_default(&audio->ch_layout, 1);
        // One tick per sample, so the timestamp of a sound piece is the index of its first sample.
        audio->time_base = AVRational{1, m.soundRate};
        if (avcodec_open2(audio, codec, nullptr) < 0 ||
            avcodec_parameters_from_context(audioStream->codecpar, audio) < 0)
            return false;
        audioStream->time_base = audio->time_base;
        return true;
    }

    bool WritePicture(const AviMovie& m, int index) {
        // Drops the previous buffer and resets the fields, so that the frame can change between
        // picture and sound. A codec that still needs the old data holds its own reference.
        av_frame_unref(frame);
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = m.width;
        frame->height = m.height;
        if (av_frame_get_buffer(frame, 0) < 0)
            return false;
        const uint8_t* src[4] = {reinterpret_cast<const uint8_t*>(m.frames[static_cast<size_t>(index)].data()), nullptr,
                                 nullptr, nullptr};
        // Four bytes per pixel without padding: a row 64 pixels wide takes 256 bytes.
        const int srcStride[4] = {m.width * 4, 0, 0, 0};
        sws_scale(scaler, src, srcStride, 0, m.height, frame->data, frame->linesize);
        frame->pts = index;
        return Send(video, videoStream, frame);
    }

    bool WriteSound(const AviMovie& m, size_t at) {
        // The caller keeps at below the sample count, otherwise the unsigned subtraction would
        // wrap. 2500 samples give pieces of 1024, 1024 and 452.
        const int n = static_cast<int>(std::min<size_t>(kSoundPiece, m.sound.size() - at));
        av_frame_unref(frame);
        frame->format = AV_SAMPLE_FMT_S16;
        frame->nb_samples = n;
        frame->sample_rate = m.soundRate;
        if (av_channel_layout_copy(&frame->ch_layout, &audio->ch_layout) < 0 || av_frame_get_buffer(frame, 0) < 0)
            return false;
        std::memcpy(frame->data[0], m.sound.data() + at, static_cast<size_t>(n) * sizeof(int16_t));
        frame->pts = static_cast<int64_t>(at);
        return Send(audio, audioStream, frame);
    }
};
} // namespace

std::vector<uint32_t> QuarterPicture(int width, int height, uint32_t topLeft, uint32_t topRight, uint32_t bottomLeft,
                                     uint32_t bottomRight) {
    std::vector<uint32_t> p(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // With an odd size the right and bottom parts get the extra pixel: for width 5,
            // columns 0 and 1 are left and 2 to 4 are right.
            bool right = x >= width / 2, bottom = y >= height / 2;
            p[static_cast<size_t>(y) * width + x] =
                bottom ? (right ? bottomRight : bottomLeft) : (right ? topRight : topLeft);
        }
    return p;
}

bool WriteAviFile(const std::string& nativePath, const AviMovie& m, std::string* error) {
    auto fail = [error](const char* why) {
        if (error)
            *error = why;
        return false;
    };
    // YUV420P halves the colour planes both ways, so both sizes must be even. The OR has its
    // lowest bit set when either size is odd: 64 | 49 is 113, which is refused.
    if (m.width <= 0 || m.height <= 0 || (m.width | m.height) & 1 || m.framesPerSecond <= 0 || m.frames.empty())
        return fail("bad movie size");
    for (const auto& f : m.frames)
        if (f.size() != static_cast<size_t>(m.width) * m.height)
            return fail("picture of the wrong size");
    // This level applies to the whole process and stays set after the return.
    av_log_set_level(AV_LOG_QUIET);
    Encoder e;
    if (avformat_alloc_output_context2(&e.format, nullptr, "avi", nativePath.c_str()) < 0 || !e.format)
        return fail("no AVI muxer");
    if (!e.OpenVideo(m))
        return fail("no MPEG-4 encoder");
    if (!m.sound.empty() && !e.OpenAudio(m))
        return fail("no PCM encoder");
    e.frame = av_frame_alloc();
    e.packet = av_packet_alloc();
    if (!e.frame || !e.packet)
        return fail("out of memory");
    if (avio_open(&e.format->pb, nativePath.c_str(), AVIO_FLAG_WRITE) < 0)
        return fail("cannot create the file");
    if (avformat_write_header(e.format, nullptr) < 0)
        return fail("cannot write the header");
    // Pictures and sound in time order, as a player reads them.
    size_t picture = 0, sound = 0;
    while (picture < m.frames.size() || sound < m.sound.size()) {
        // A finished stream gets a time beyond any real one, so the other stream is chosen until
        // it ends too. On a tie the picture goes first: with the default rates the order is
        // picture 0, samples 0, 1024 and 2048, then picture 1.
        const double pictureTime = picture < m.frames.size() ? static_cast<double>(picture) / m.framesPerSecond : 1e30;
        const double soundTime = sound < m.sound.size() ? static_cast<double>(sound) / m.soundRate : 1e30;
        if (pictureTime <= soundTime) {
            if (!e.WritePicture(m, static_cast<int>(picture++)))
                return fail("picture not encoded");
        } else {
            if (!e.WriteSound(m, sound))
                return fail("sound not encoded");
            // May step past the end after a short last piece; the comparisons with the sample
            // count then treat the sound as finished.
            sound += kSoundPiece;
        }
    }
    // Packets still held by the codecs must be written before the trailer ends the file.
    if (!e.Send(e.video, e.videoStream, nullptr) || (e.audio && !e.Send(e.audio, e.audioStream, nullptr)))
        return fail("cannot finish encoding");
    if (av_write_trailer(e.format) < 0)
        return fail("cannot finish the file");
    return true;
}

} // namespace kv2w
