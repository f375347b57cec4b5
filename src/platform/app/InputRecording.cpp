// Writing and reading recordings. Frames are stored as what changed since the frame before, so a minute of
// play is a few tens of kilobytes; floats are kept by their bits, so a replay sees exactly what the run saw.
#include "platform/app/InputRecording.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include <elf.h>
#include <link.h>

namespace shoreline {

namespace {

// An array of exactly 8 characters with no closing zero, so `sizeof kMagic` is the length to write
// and compare.
constexpr char kMagic[8] = {'S', 'H', 'R', 'L', 'R', 'E', 'C', '\n'};
// The bytes around a payload: 1 for the kind, 4 for the size and 8 for the checksum, 13 in all. A
// frame with a 2-byte payload thus takes 15 bytes in the file.
constexpr size_t kRecordOverhead = 1 + 4 + 8;
// 64 MiB, or 67108864 bytes. The reader treats a larger size field as damage, so it is not
// mistaken for a record whose tail was cut off.
constexpr uint32_t kMaxRecordSize = 64u << 20;

// These values are part of the file format, and the parts follow in the order EncodeFrame and
// DecodeFrame test them. Changing a bit or that order makes existing recordings unreadable unless
// kRecordingFormat changes too.
enum FrameBits : uint16_t {
    kDt = 1 << 0,
    kTimeScale = 1 << 1,
    kKeys = 1 << 2,
    kPointer = 1 << 3,
    kStick = 1 << 4,
    kPad = 1 << 5,
    kScreen = 1 << 6,
    kApp = 1 << 7,
    kEvents = 1 << 8,
    // 511, the nine flags above. A new flag must widen this mask, or DecodeFrame refuses the
    // frames that carry it.
    kAllBits = (1 << 9) - 1,
};

class Out {
public:
    std::string bytes;
    // Appends the value's bytes as they lie in memory, so the little-endian layout relies on a
    // little-endian machine. No padding or type tag is added, and the reader must ask for the same
    // types in the same order.
    template <class T> void Pod(T v) {
        static_assert(std::is_trivially_copyable_v<T>);
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        bytes.append(b, sizeof(T));
    }
    // Longer texts are cut, never written with a wrong size.
    void Str(const std::string& s) {
        const size_t n = std::min<size_t>(s.size(), 65535);
        Pod(static_cast<uint16_t>(n));
        bytes.append(s, 0, n);
    }
    void Vec(glm::vec2 v) {
        Pod(v.x);
        Pod(v.y);
    }
};

// A cursor over bytes it does not own, so the buffer must outlive it. Each read checks what is
// left first and returns false when too little remains, which lets the decoders chain reads with
// && and stop at the first short one.
class In {
public:
    In(const char* data, size_t size) : m_p(data), m_end(data + size) {}
    template <class T> bool Pod(T& v) {
        // Compares the remaining length rather than forming `m_p + sizeof(T)`, which could point
        // past the buffer. A failed read leaves both the cursor and `v` as they were.
        if (size_t(m_end - m_p) < sizeof(T)) return false;
        std::memcpy(&v, m_p, sizeof(T));
        m_p += sizeof(T);
        return true;
    }
    bool Bytes(size_t n, std::string& out) {
        if (size_t(m_end - m_p) < n) return false;
        out.assign(m_p, n);
        m_p += n;
        return true;
    }
    bool Str(std::string& s) {
        uint16_t n = 0;
        return Pod(n) && Bytes(n, s);
    }
    bool Vec(glm::vec2& v) { return Pod(v.x) && Pod(v.y); }
    bool AtEnd() const { return m_p == m_end; }

private:
    const char* m_p;
    const char* m_end;
};

// Stricter than == for floats: 0.0 and -0.0 count as different, while a NaN equals another with
// the same bits. A changed bit is therefore always stored, and an unchanged NaN is not stored
// again.
template <class T> bool SameBits(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }
// Compares the components one by one. Overload resolution prefers this non-template version for
// vec2 arguments.
bool SameBits(glm::vec2 a, glm::vec2 b) { return SameBits(a.x, b.x) && SameBits(a.y, b.y); }

// Packs the button bits and both capture flags into one byte. With `pointer` at 1 and
// `rendererCaptured` set the result is 0x11. DecodeFrame accepts bits within 0x37 only, so
// `pointer` must stay within 0 to 7.
uint8_t PointerBits(const InputState::Frame& f) {
    return uint8_t(f.pointer | (f.rendererCaptured ? 0x10 : 0) | (f.eventsCaptured ? 0x20 : 0));
}
uint8_t PadBits(const InputState::Frame& f) { return uint8_t((f.connected ? 1 : 0) | (f.rumble ? 2 : 0)); }

// Builds the payload of an 'F' record in two passes: the first decides which parts differ from
// `prev`, the second writes those parts in flag order. With no change and no events the payload is
// just the 2 flag bytes. A null `prev` marks the first frame.
std::string EncodeFrame(const RecordedFrame& f, const RecordedFrame* prev) {
    uint16_t bits = 0;
    if (!prev) {
        // The first frame states every part, since the reader has nothing earlier to take it from.
        // Events are left out here because their flag depends only on whether there are any.
        bits = kAllBits & ~kEvents;
    } else {
        const InputState::Frame& a = f.input;
        const InputState::Frame& b = prev->input;
        if (!SameBits(f.dt, prev->dt)) bits |= kDt;
        if (!SameBits(f.timeScale, prev->timeScale)) bits |= kTimeScale;
        if (a.keys != b.keys) bits |= kKeys;
        if (PointerBits(a) != PointerBits(b) || !SameBits(a.pointerPos, b.pointerPos) ||
            !SameBits(a.pressPos, b.pressPos))
            bits |= kPointer;
        if (!SameBits(a.stick, b.stick)) bits |= kStick;
        if (PadBits(a) != PadBits(b)) bits |= kPad;
        if (f.screenWidth != prev->screenWidth || f.screenHeight != prev->screenHeight ||
            !SameBits(f.dpiScale, prev->dpiScale))
            bits |= kScreen;
        if (f.paused != prev->paused || f.fullscreen != prev->fullscreen) bits |= kApp;
    }
    // Events belong to one frame and are not compared with the previous one, so the same event in
    // two frames running is written twice.
    if (!f.events.empty()) bits |= kEvents;
    Out o;
    o.Pod(bits);
    if (bits & kDt) o.Pod(f.dt);
    if (bits & kTimeScale) o.Pod(f.timeScale);
    if (bits & kKeys) {
        std::string changed;
        for (int i = 0; i < kKeyCodeCount; ++i) {
            // With no previous frame each key counts as 0, so even the first frame lists only keys
            // with a nonzero value. DecodeFrame must then start from a default frame for the
            // unlisted keys to come out right.
            const uint8_t before = prev ? prev->input.keys[size_t(i)] : 0;
            if (f.input.keys[size_t(i)] == before) continue;
            changed += char(i);
            changed += char(f.input.keys[size_t(i)]);
        }
        // Each change takes two bytes, the key and its new value, so half the length is the count.
        // Two changed keys give a count of 2 followed by 4 bytes.
        o.Pod(static_cast<uint8_t>(changed.size() / 2));
        o.bytes += changed;
    }
    if (bits & kPointer) {
        o.Pod(PointerBits(f.input));
        o.Vec(f.input.pointerPos);
        o.Vec(f.input.pressPos);
    }
    if (bits & kStick) o.Vec(f.input.stick);
    if (bits & kPad) o.Pod(PadBits(f.input));
    if (bits & kScreen) {
        o.Pod(static_cast<int32_t>(f.screenWidth));
        o.Pod(static_cast<int32_t>(f.screenHeight));
        o.Pod(f.dpiScale);
    }
    if (bits & kApp) o.Pod(static_cast<uint8_t>((f.paused ? 1 : 0) | (f.fullscreen ? 2 : 0)));
    if (bits & kEvents) {
        // More than 255 window events between two frames do not happen; the rest would only repeat.
        const size_t n = std::min<size_t>(f.events.size(), 255);
        o.Pod(static_cast<uint8_t>(n));
        for (size_t i = 0; i < n; ++i)
            o.Pod(static_cast<uint8_t>(f.events[i]));
    }
    return o.bytes;
}

// Decodes onto `f`, which holds the previous frame (defaults for the first). False on any damage.
bool DecodeFrame(In& in, RecordedFrame& f, bool first) {
    uint16_t bits = 0;
    // Bits outside the known flags are refused, because the length of the parts they stand for
    // would be unknown.
    if (!in.Pod(bits) || (bits & ~kAllBits)) return false;
    // The first frame must carry every part except events, which stay optional. Otherwise defaults
    // would silently stand in for what the run saw.
    if (first && (bits & (kAllBits & ~kEvents)) != (kAllBits & ~kEvents)) return false;
    // `f` still holds the previous frame, whose other parts carry over when unflagged. Events must
    // not, or they would be replayed on each later frame.
    f.events.clear();
    if ((bits & kDt) && !(in.Pod(f.dt) && std::isfinite(f.dt) && f.dt >= 0.f)) return false;
    if ((bits & kTimeScale) && !(in.Pod(f.timeScale) && std::isfinite(f.timeScale))) return false;
    if (bits & kKeys) {
        uint8_t n = 0;
        if (!in.Pod(n)) return false;
        for (int i = 0; i < n; ++i) {
            uint8_t key = 0, value = 0;
            // The key is checked before it is used as an index, and the value may use the low
            // three bits only.
            if (!in.Pod(key) || !in.Pod(value) || key >= kKeyCodeCount || value > 7) return false;
            f.input.keys[key] = value;
        }
    }
    if (bits & kPointer) {
        uint8_t b = 0;
        // 0x37 is the three button bits plus the flags 0x10 and 0x20, as PointerBits packs them.
        if (!in.Pod(b) || (b & ~0x37) || !in.Vec(f.input.pointerPos) || !in.Vec(f.input.pressPos))
            return false;
        f.input.pointer = uint8_t(b & 7);
        f.input.rendererCaptured = (b & 0x10) != 0;
        f.input.eventsCaptured = (b & 0x20) != 0;
    }
    if ((bits & kStick) && !in.Vec(f.input.stick)) return false;
    if (bits & kPad) {
        uint8_t b = 0;
        if (!in.Pod(b) || b > 3) return false;
        f.input.connected = (b & 1) != 0;
        f.input.rumble = (b & 2) != 0;
    }
    if (bits & kScreen) {
        int32_t w = 0, h = 0;
        // Written as !(dpiScale > 0) so that a NaN, which fails every ordered comparison, is
        // refused too.
        if (!in.Pod(w) || !in.Pod(h) || !in.Pod(f.dpiScale) || w <= 0 || h <= 0 || !(f.dpiScale > 0.f))
            return false;
        f.screenWidth = w;
        f.screenHeight = h;
    }
    if (bits & kApp) {
        uint8_t b = 0;
        if (!in.Pod(b) || b > 3) return false;
        f.paused = (b & 1) != 0;
        f.fullscreen = (b & 2) != 0;
    }
    if (bits & kEvents) {
        uint8_t n = 0;
        // The encoder sets the events flag only when there is at least one event, so a count of 0
        // means damage.
        if (!in.Pod(n) || n == 0) return false;
        for (int i = 0; i < n; ++i) {
            uint8_t e = 0;
            if (!in.Pod(e) || e > uint8_t(AppEvent::Restored)) return false;
            f.events.push_back(static_cast<AppEvent>(e));
        }
    }
    // Bytes left over after the flagged parts mean the flags and the payload disagree, so they
    // refuse the frame.
    return in.AtEnd();
}

std::string EncodeCheckpoint(const Checkpoint& c) {
    Out o;
    o.Pod(c.frame);
    o.Pod(c.digest.total);
    // The count and the loop below stop at the same limit, so the count always matches the entries
    // that follow.
    o.Pod(static_cast<uint16_t>(std::min<size_t>(c.digest.parts.size(), 65535)));
    for (size_t i = 0; i < c.digest.parts.size() && i < 65535; ++i) {
        o.Str(c.digest.parts[i].first);
        o.Pod(c.digest.parts[i].second);
    }
    return o.bytes;
}

bool DecodeCheckpoint(In& in, Checkpoint& c) {
    uint16_t n = 0;
    if (!in.Pod(c.frame) || !in.Pod(c.digest.total) || !in.Pod(n)) return false;
    // The 16-bit count bounds this allocation to 65535 entries even before any entry has been
    // read.
    c.digest.parts.resize(n);
    for (auto& [name, hash] : c.digest.parts)
        if (!in.Str(name) || !in.Pod(hash)) return false;
    return in.AtEnd();
}

// The fields must keep the order DecodeHeader reads them in. The file count is a single byte, so a
// header can hold at most 255 start files.
std::string EncodeHeader(const RecordingHeader& h) {
    Out o;
    o.Str(h.gameVersion);
    o.Str(h.buildId);
    o.Pod(h.assetFingerprint);
    o.Pod(h.seed);
    o.Pod(static_cast<uint8_t>(h.dev));
    o.Pod(h.checkpointInterval);
    o.Pod(static_cast<uint8_t>(h.startFiles.size()));
    for (const auto& [name, bytes] : h.startFiles) {
        o.Str(name);
        o.Pod(static_cast<uint32_t>(bytes.size()));
        o.bytes += bytes;
    }
    return o.bytes;
}

bool DecodeHeader(In& in, RecordingHeader& h) {
    uint8_t dev = 0, files = 0;
    // An interval of 0 is refused along with short reads, so a header that decodes has an interval
    // of at least 1.
    if (!in.Str(h.gameVersion) || !in.Str(h.buildId) || !in.Pod(h.assetFingerprint) || !in.Pod(h.seed) ||
        !in.Pod(dev) || dev > 1 || !in.Pod(h.checkpointInterval) || h.checkpointInterval == 0 ||
        !in.Pod(files))
        return false;
    h.dev = dev != 0;
    h.startFiles.resize(files);
    for (auto& [name, bytes] : h.startFiles) {
        uint32_t size = 0;
        // A start file is a plain name inside the data dir, never a path out of it.
        if (!in.Str(name) || name.empty() || name.find('/') != std::string::npos || name == "." ||
            name == ".." || !in.Pod(size) || !in.Bytes(size, bytes))
            return false;
    }
    return in.AtEnd();
}

// Covers the kind and the size as well as the payload, so a changed kind or length is caught even
// when the payload is intact.
uint64_t RecordChecksum(char kind, uint32_t size, const char* payload) {
    Hash64 h;
    h.Pod(kind);
    h.Pod(size);
    h.Bytes(payload, size);
    return h.value;
}

} // namespace

// Loads the whole file, checks the magic and the format, then walks the records, rebuilding full
// frames from the stored differences. `out` is reset first but filled along the way, so after any
// status other than Ok its contents are partial and must not be used.
RecordingReadResult ReadRecording(const std::filesystem::path& file, Recording& out) {
    out = Recording{};
    const std::string name = file.string();
    auto fail = [&](RecordingStatus status, const std::string& why) {
        return RecordingReadResult{status, why};
    };
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return fail(RecordingStatus::Missing, "no recording " + name);
    if (std::filesystem::is_directory(file, ec))
        return fail(RecordingStatus::NotARecording, name + " is a dir, not a recording");
    std::ifstream stream(file, std::ios::binary);
    if (!stream) return fail(RecordingStatus::Missing, "cannot read the recording " + name);
    const std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (stream.bad()) return fail(RecordingStatus::Missing, "cannot read the recording " + name);

    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return fail(RecordingStatus::NotARecording, name + " is not a Shoreline recording");
    In in(bytes.data() + sizeof kMagic, bytes.size() - sizeof kMagic);
    uint32_t format = 0;
    if (!in.Pod(format)) return fail(RecordingStatus::Corrupted, name + " is cut off before its header");
    if (format != kRecordingFormat)
        return fail(RecordingStatus::WrongVersion, name + " is a recording of format " +
                                                       std::to_string(format) + "; this build reads format " +
                                                       std::to_string(kRecordingFormat));

    // Records start at byte 12, after the 8 of the magic and the 4 of the format.
    size_t pos = sizeof kMagic + 4;
    bool haveHeader = false;
    // The running frame: each 'F' record changes it in place and a copy goes into `out.frames`. It
    // must live outside the loop, since later records hold only differences.
    RecordedFrame current;
    while (pos < bytes.size()) {
        const size_t left = bytes.size() - pos;
        char kind = 0;
        uint32_t size = 0;
        if (left >= 5) {
            std::memcpy(&kind, bytes.data() + pos, 1);
            std::memcpy(&size, bytes.data() + pos + 1, 4);
        }
        if (left >= 5 && size > kMaxRecordSize)
            return fail(RecordingStatus::Corrupted, name + " is damaged (a record of " +
                                                        std::to_string(size) + " bytes after frame " +
                                                        std::to_string(out.frames.size()) + ")");
        // A record that runs past the end of the file is a cut-off tail. With a 2-byte payload, 15
        // bytes are needed, so 14 remaining end the reading and keep the frames so far. Without a
        // header there is nothing to keep, so that case fails.
        if (left < 5 || left < kRecordOverhead + size) {
            if (!haveHeader) return fail(RecordingStatus::Corrupted, name + " is cut off inside its header");
            out.truncated = true;
            break;
        }
        const char* payload = bytes.data() + pos + 5;
        uint64_t sum = 0;
        // Copied rather than read through a pointer, because records have any length and the
        // checksum may sit at an unaligned address.
        std::memcpy(&sum, payload + size, 8);
        const std::string where =
            haveHeader ? " after frame " + std::to_string(out.frames.size()) : " in its header";
        if (sum != RecordChecksum(kind, size, payload))
            return fail(RecordingStatus::Corrupted,
                        name + " is damaged (a checksum does not match" + where + ")");
        In record(payload, size);
        bool ok = false;
        // Only the first record may be the header. A later 'H', like any unknown kind, matches no
        // branch below and leaves `ok` false.
        if (!haveHeader) {
            ok = kind == 'H' && DecodeHeader(record, out.header);
            haveHeader = ok;
        } else if (out.end) {
            ok = false; // nothing follows the end
        } else if (kind == 'F') {
            ok = DecodeFrame(record, current, out.frames.empty());
            if (ok) out.frames.push_back(current);
        } else if (kind == 'C' || kind == 'E') {
            Checkpoint c;
            // A checkpoint must name exactly the number of frames read so far, and 'C' records
            // must rise. After 120 frames a 'C' and then an 'E' at 120 are both accepted, but a
            // second 'C' at 120 is not.
            ok = DecodeCheckpoint(record, c) && c.frame == out.frames.size() &&
                 (out.checkpoints.empty() || c.frame > out.checkpoints.back().frame || kind == 'E');
            // The cast to void gives both arms the type of push_back's result, which the
            // conditional operator needs here.
            if (ok) (kind == 'C' ? out.checkpoints.push_back(c) : void(out.end = c));
        }
        if (!ok) return fail(RecordingStatus::Corrupted, name + " is damaged (a bad record" + where + ")");
        pos += kRecordOverhead + size;
    }
    if (!haveHeader) return fail(RecordingStatus::Corrupted, name + " is cut off before its header");
    // Whole records but no end: the process stopped between two flushes.
    if (!out.end) out.truncated = true;
    return {};
}

// Walks the executable's note segments in memory until it finds the GNU build id. The callback has
// no captures, so it writes the text through the `out` pointer, and its nonzero return stops the
// iteration.
std::string ThisBuildId() {
    std::string id;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) -> int {
            // The first object listed is the executable itself.
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                if (ph.p_type != PT_NOTE) continue;
                // Addresses in the program header are relative to where the object was loaded, so
                // the load address is added.
                const char* p = reinterpret_cast<const char*>(info->dlpi_addr + ph.p_vaddr);
                const char* end = p + ph.p_memsz;
                while (p + sizeof(ElfW(Nhdr)) <= end) {
                    ElfW(Nhdr) note;
                    std::memcpy(&note, p, sizeof note);
                    const char* name = p + sizeof note;
                    // The name and the descriptor are each padded to a multiple of 4 bytes: a size
                    // of 5 takes up 8, and a size of 4 stays 4.
                    const char* desc = name + ((note.n_namesz + 3) & ~3u);
                    // A descriptor that would run past the segment ends the scan of this segment.
                    if (desc + note.n_descsz > end) break;
                    // The name length of 4 counts the closing zero of "GNU", which the comparison
                    // includes.
                    if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 &&
                        std::memcmp(name, "GNU", 4) == 0) {
                        auto& text = *static_cast<std::string*>(out);
                        static const char digits[] = "0123456789abcdef";
                        for (uint32_t k = 0; k < note.n_descsz; ++k) {
                            const auto b = static_cast<unsigned char>(desc[k]);
                            // High half first, so the byte 0xa7 becomes "a7".
                            text += digits[b >> 4];
                            text += digits[b & 15];
                        }
                        return 1;
                    }
                    p = desc + ((note.n_descsz + 3) & ~3u);
                }
            }
            // Stops after the first object even when it has no build id, so the id of a shared
            // library is never taken for the executable's.
            return 1;
        },
        &id);
    return id.empty() ? "unknown" : id;
}

// Hashes relative names and contents, so the same tree gives the same value wherever it is
// installed. Renaming a file changes the input to the hash just as editing one does.
uint64_t AssetFingerprint(const std::filesystem::path& assetsDir) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(assetsDir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(it->path());
    // Directory iteration has no fixed order, so without the sort the same files could hash
    // differently on two machines.
    std::sort(files.begin(), files.end());
    Hash64 h;
    for (const auto& file : files) {
        h.Text(std::filesystem::relative(file, assetsDir, ec).generic_string());
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        h.Text(bytes);
    }
    return h.value;
}

// Reached with an open file when Finish was not called. What is pending is still written, but no
// 'E' record is, so ReadRecording marks such a file as truncated.
RecordingWriter::~RecordingWriter() {
    if (!m_file) return;
    Flush();
    std::fclose(m_file);
}

// Replaces any existing file of that name. It must succeed before frames are written.
bool RecordingWriter::Open(const std::filesystem::path& file, const RecordingHeader& header,
                           std::string& error) {
    m_file = std::fopen(file.c_str(), "wb");
    if (!m_file) {
        error = "cannot write the recording " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    m_pending.assign(kMagic, sizeof kMagic);
    Out format;
    format.Pod(kRecordingFormat);
    // The format number stands outside the records, so a reader can check it before relying on the
    // record layout.
    m_pending += format.bytes;
    Record('H', EncodeHeader(header));
    // Flushed at once, so a file that cannot be written is reported here and not partway through
    // the run.
    Flush();
    if (!m_error.empty()) {
        error = m_error;
        return false;
    }
    return true;
}

// Wraps the payload and appends it to `m_pending` only; nothing reaches the file until Flush.
void RecordingWriter::Record(char kind, const std::string& payload) {
    Out o;
    o.Pod(kind);
    o.Pod(static_cast<uint32_t>(payload.size()));
    o.bytes += payload;
    o.Pod(RecordChecksum(kind, static_cast<uint32_t>(payload.size()), payload.data()));
    m_pending += o.bytes;
}

void RecordingWriter::Flush() {
    // Set even when nothing is pending, so the one-second wait in WriteFrame counts from the last
    // attempt.
    m_lastFlush = std::chrono::steady_clock::now();
    if (!m_file || m_pending.empty()) return;
    if (std::fwrite(m_pending.data(), 1, m_pending.size(), m_file) != m_pending.size() ||
        std::fflush(m_file) != 0) {
        // The first failure is kept, as later ones tend to follow from it. Recording goes on, and
        // Finish returns false.
        if (m_error.empty()) m_error = std::string("writing the recording failed: ") + std::strerror(errno);
    }
    // Cleared after a failure too, so the buffer cannot grow without limit; the lost bytes are not
    // tried again.
    m_pending.clear();
}

// Each frame is encoded against the one passed before it, so frames must arrive in play order with
// none left out, or the reader rebuilds a different run.
void RecordingWriter::WriteFrame(const RecordedFrame& frame) {
    Record('F', EncodeFrame(frame, m_previous ? &*m_previous : nullptr));
    m_previous = frame;
    m_previous->events.clear();
    // A window that stalls (paused, minimised) still gets its frames to disk within a second.
    if (std::chrono::steady_clock::now() - m_lastFlush >= std::chrono::seconds(1)) Flush();
}

// `checkpoint.frame` must equal the number of WriteFrame calls so far and exceed the last
// checkpoint's, or ReadRecording refuses the file.
void RecordingWriter::WriteCheckpoint(const Checkpoint& checkpoint) {
    Record('C', EncodeCheckpoint(checkpoint));
    Flush();
}

bool RecordingWriter::Finish(const Checkpoint& last) {
    // A second call writes nothing and reports the same result as the first.
    if (!m_file) return m_error.empty();
    Record('E', EncodeCheckpoint(last));
    Flush();
    // Closing can fail as well, so its result counts, but it does not replace an earlier error.
    if (std::fclose(m_file) != 0 && m_error.empty())
        m_error = std::string("closing the recording failed: ") + std::strerror(errno);
    // Cleared whether or not closing succeeded, so the destructor does not close the file a second
    // time.
    m_file = nullptr;
    return m_error.empty();
}

} // namespace shoreline
