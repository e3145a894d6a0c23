// LayOutPieces: a record whose layout is a function of its pieces (the
// pieces of RecordPieces: fixed bytes, numbers, texts), laid out into a
// bounded buffer.
#ifndef TORIN_LOG_RECORDS_LAYOUT_PIECES_H
#define TORIN_LOG_RECORDS_LAYOUT_PIECES_H

#include <cstddef>

#include "records/record_appender.h"
#include "records/record_pieces.h"

namespace torin_log {

// Lays out the record that `add` describes to a RecordAppender or to
// RecordPieces: in one pass when the whole record fits in `capacity` - 1
// bytes, else through RecordPieces, which cuts its texts. Both give the same
// bytes for a record that fits. The record is terminated; its length.
template <class Layout>
size_t LayOutPieces(char* buffer, size_t capacity, const Layout& add) {
    if (buffer == nullptr || capacity == 0) return 0;
    RecordAppender appender(buffer, capacity - 1);
    add(appender);
    if (appender.fits()) {
        buffer[appender.length()] = '\0';
        return appender.length();
    }
    RecordPieces pieces;
    add(pieces);
    return pieces.LayOut(buffer, capacity);
}

}  // namespace torin_log

#endif
