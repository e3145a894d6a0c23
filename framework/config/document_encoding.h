// The encodings the torin_config stand-in reads, told apart the same way on
// every platform, so that both backends accept the same documents: UTF-8
// with or without a byte-order mark, UTF-16 (either byte order) with one,
// and GBK named by the XML declaration ("GBK", "GB2312" or "CP936"). A
// declaration that names another encoding, or one that contradicts the
// byte-order mark, is refused; so is an 8-bit document holding a zero byte
// (UTF-16 without a mark).
#ifndef TORIN_CONFIG_DOCUMENT_ENCODING_H
#define TORIN_CONFIG_DOCUMENT_ENCODING_H

#include <cstddef>
#include <string>

namespace torin_config {

enum class DocumentEncoding { kUtf8, kUtf16LittleEndian, kUtf16BigEndian, kGbk, kRefused };

// A document's bytes and their encoding; `text` starts after the
// byte-order mark and runs for `length` bytes.
struct DocumentBytes {
    DocumentEncoding encoding;
    const char* text;
    size_t length;
};

DocumentBytes DetectEncoding(const char* bytes, size_t length);

// The whole content of the file at `path` (as the C library opens it).
// False when it cannot be read.
bool ReadDocumentFile(const char* path, std::string* bytes);

}  // namespace torin_config

#endif
