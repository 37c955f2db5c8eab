#include "attachmentmeta/sniff.h"

#include <array>
#include <cstdint>
#include <optional>

namespace ozmira::attachmentmeta {

namespace {

using Bytes = std::string_view;

uint8_t at(Bytes data, size_t i) { return static_cast<uint8_t>(data[i]); }

bool isWhitespace(uint8_t c) { return c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D || c == 0x20; }

size_t skipWhitespace(Bytes data) {
  size_t i = 0;
  while (i < data.size() && isWhitespace(at(data, i))) ++i;
  return i;
}

// A byte pattern with a mask: a data byte b matches pattern byte p when
// (b & mask) == p. An empty mask means every byte must be equal.
struct Pattern {
  Bytes bytes;
  Bytes mask;
  const char* type;
};

bool matches(Bytes data, size_t start, Bytes pattern, Bytes mask) {
  if (data.size() - start < pattern.size()) return false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    uint8_t m = mask.empty() ? 0xFF : at(mask, i);
    if ((at(data, start + i) & m) != at(pattern, i)) return false;
  }
  return true;
}

std::optional<std::string> firstMatch(Bytes data, const auto& patterns) {
  for (const Pattern& pattern : patterns) {
    if (matches(data, 0, pattern.bytes, pattern.mask)) return pattern.type;
  }
  return std::nullopt;
}

using namespace std::string_view_literals;

// Tags that mark HTML, each followed by a space or ">", letters in any case.
constexpr std::array<Bytes, 17> kHTMLTags = {
    "<!DOCTYPE HTML", "<HTML", "<HEAD", "<SCRIPT", "<IFRAME", "<H1", "<DIV", "<FONT", "<TABLE",
    "<A",             "<STYLE", "<TITLE", "<B",   "<BODY",   "<BR",     "<P", "<!--",
};

bool matchesHTMLTag(Bytes data, size_t start, Bytes tag) {
  if (data.size() - start <= tag.size()) return false;
  for (size_t i = 0; i < tag.size(); ++i) {
    uint8_t c = at(data, start + i);
    uint8_t want = at(tag, i);
    bool letter = want >= 'A' && want <= 'Z';
    if ((letter ? (c & 0xDF) : c) != want) return false;
  }
  uint8_t end = at(data, start + tag.size());
  return end == 0x20 || end == 0x3E;
}

std::optional<std::string> scriptable(Bytes data) {
  size_t start = skipWhitespace(data);
  for (Bytes tag : kHTMLTags) {
    if (matchesHTMLTag(data, start, tag)) return "text/html";
  }
  if (matches(data, start, "<?xml", {})) return "text/xml";
  if (matches(data, 0, "%PDF-", {})) return "application/pdf";
  return std::nullopt;
}

constexpr std::array<Pattern, 4> kTextMarkers = {{
    {"%!PS-Adobe-", {}, "application/postscript"},
    {"\xFE\xFF", {}, "text/plain; charset=utf-16be"},
    {"\xFF\xFE", {}, "text/plain; charset=utf-16le"},
    {"\xEF\xBB\xBF", {}, "text/plain; charset=utf-8"},
}};

constexpr std::array<Pattern, 8> kImages = {{
    {"\x00\x00\x01\x00"sv, {}, "image/x-icon"},
    {"\x00\x00\x02\x00"sv, {}, "image/x-icon"},
    {"BM", {}, "image/bmp"},
    {"GIF87a", {}, "image/gif"},
    {"GIF89a", {}, "image/gif"},
    {"RIFF\x00\x00\x00\x00WEBPVP"sv, "\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF\xFF\xFF"sv, "image/webp"},
    {"\x89PNG\x0D\x0A\x1A\x0A", {}, "image/png"},
    {"\xFF\xD8\xFF", {}, "image/jpeg"},
}};

constexpr std::array<Pattern, 6> kMedia = {{
    {"FORM\x00\x00\x00\x00" "AIFF"sv, "\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF"sv, "audio/aiff"},
    {"ID3", {}, "audio/mpeg"},
    {"OggS\x00"sv, {}, "application/ogg"},
    {"MThd\x00\x00\x00\x06"sv, {}, "audio/midi"},
    {"RIFF\x00\x00\x00\x00" "AVI "sv, "\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF"sv, "video/avi"},
    {"RIFF\x00\x00\x00\x00WAVE"sv, "\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF"sv, "audio/wave"},
}};

constexpr std::array<Pattern, 4> kArchives = {{
    {"\x1F\x8B\x08", {}, "application/x-gzip"},
    {"PK\x03\x04", {}, "application/zip"},
    {"Rar!\x1A\x07\x00"sv, {}, "application/x-rar-compressed"},
    {"Rar!\x1A\x07\x01\x00"sv, {}, "application/x-rar-compressed"},
}};

uint32_t bigEndian32(Bytes data, size_t i) {
  return uint32_t(at(data, i)) << 24 | uint32_t(at(data, i + 1)) << 16 | uint32_t(at(data, i + 2)) << 8 |
         uint32_t(at(data, i + 3));
}

// An ISO media file: a leading "ftyp" box naming an "mp4" brand, major or compatible.
bool isMP4(Bytes data) {
  if (data.size() < 12) return false;
  uint32_t boxSize = bigEndian32(data, 0);
  if (boxSize < 12 || data.size() < boxSize || boxSize % 4 != 0) return false;
  if (data.substr(4, 4) != "ftyp") return false;
  if (data.substr(8, 3) == "mp4") return true;
  for (size_t offset = 16; offset + 3 <= boxSize; offset += 4) {
    if (data.substr(offset, 3) == "mp4") return true;
  }
  return false;
}

// An EBML file whose DocType element (ID 0x4282), within the first 38
// bytes, says "webm".
bool isWebM(Bytes data) {
  if (!data.starts_with("\x1A\x45\xDF\xA3")) return false;
  for (size_t i = 4; i + 1 < data.size() && i < 38; ++i) {
    if (at(data, i) != 0x42 || at(data, i + 1) != 0x82) continue;
    size_t next = i + 2;
    if (next >= data.size()) return false;
    // The element's size is a variable-length integer: its length is one
    // more than the count of leading zero bits of its first byte.
    size_t sizeLength = 1;
    for (uint8_t mask = 0x80; sizeLength < 8 && (at(data, next) & mask) == 0; mask >>= 1) ++sizeLength;
    next += sizeLength;
    while (next < data.size() && at(data, next) == 0x00) ++next;
    return next < data.size() && data.substr(next).starts_with("webm");
  }
  return false;
}

// The length of the MPEG audio Layer III frame whose header starts at
// offset, or 0 when no valid header is there.
size_t mp3FrameLength(Bytes data, size_t offset) {
  if (data.size() < 4 || offset > data.size() - 4) return 0;
  uint8_t b1 = at(data, offset + 1), b2 = at(data, offset + 2);
  if (at(data, offset) != 0xFF || (b1 & 0xE0) != 0xE0) return 0;
  const unsigned version = (b1 >> 3) & 0x03;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
  const unsigned layer = (b1 >> 1) & 0x03;    // 1: Layer III
  const unsigned bitrateIndex = b2 >> 4;
  const unsigned rateIndex = (b2 >> 2) & 0x03;
  if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return 0;
  static constexpr unsigned kMPEG1Kbps[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
  static constexpr unsigned kMPEG2Kbps[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
  static constexpr unsigned kMPEG1Hz[3] = {44100, 48000, 32000};
  const bool mpeg1 = version == 3;
  const unsigned bitrate = (mpeg1 ? kMPEG1Kbps : kMPEG2Kbps)[bitrateIndex] * 1000;
  const unsigned hz = kMPEG1Hz[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
  const unsigned padding = (b2 >> 1) & 0x01;
  return (mpeg1 ? 144 : 72) * bitrate / hz + padding;
}

// MPEG audio without a leading tag: a frame header, and a second one just
// where the first frame ends.
bool isMP3WithoutID3(Bytes data) {
  size_t length = mp3FrameLength(data, 0);
  return length >= 4 && mp3FrameLength(data, length) > 0;
}

std::optional<std::string> media(Bytes data) {
  if (auto type = firstMatch(data, kMedia)) return type;
  if (isMP4(data)) return "video/mp4";
  if (isWebM(data)) return "video/webm";
  if (isMP3WithoutID3(data)) return "audio/mpeg";
  return std::nullopt;
}

bool isBinaryByte(uint8_t c) {
  return c <= 0x08 || c == 0x0B || (c >= 0x0E && c <= 0x1A) || (c >= 0x1C && c <= 0x1F);
}

}  // namespace

std::string sniffMediaType(std::string_view header) {
  if (auto type = scriptable(header)) return *type;
  if (auto type = firstMatch(header, kTextMarkers)) return *type;
  if (auto type = firstMatch(header, kImages)) return *type;
  if (auto type = media(header)) return *type;
  if (auto type = firstMatch(header, kArchives)) return *type;
  for (char c : header) {
    if (isBinaryByte(static_cast<uint8_t>(c))) return "application/octet-stream";
  }
  return "text/plain; charset=utf-8";
}

}  // namespace ozmira::attachmentmeta
