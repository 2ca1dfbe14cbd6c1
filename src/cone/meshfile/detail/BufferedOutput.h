// The exporters' way to a file: one buffer that the encoders write into in
// place (room(), then advance() past what they wrote), handed to the
// AtomicFile whenever it is full; pieces of a quarter of the buffer or more
// go past it, since copying them would only cost.
#pragma once

#include <cone/io/AtomicFile.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

namespace cone {

class BufferedOutput {
public:
    // More than the text or record of any one element takes: what room()
    // promises when asked for nothing more.
    static constexpr std::size_t ELEMENT_ROOM = 512;

    // `capacity` at least 4 ELEMENT_ROOM.
    BufferedOutput(AtomicFile& file, std::size_t capacity)
        : file_(file), buffer_(new char[capacity]), capacity_(capacity) {}

    // At least `size` (at most the capacity) writable bytes.
    char* room(std::size_t size = ELEMENT_ROOM) {
        if (capacity_ - used_ < size)
            flush();
        return buffer_.get() + used_;
    }
    // The same with `size` set to all the room left, at least ELEMENT_ROOM.
    char* roomLeft(std::size_t& size) {
        char* p = room();
        size = capacity_ - used_;
        return p;
    }
    void advance(char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }

    void put(const void* data, std::size_t size) {
        if (size >= capacity_ / 4) {
            flush();
            file_.write(data, size);
            return;
        }
        char* p = room(size);
        std::memcpy(p, data, size);
        advance(p + size);
    }
    void put(const std::string& text) { put(text.data(), text.size()); }

    void flush() {
        if (used_ > 0)
            file_.write(buffer_.get(), used_);
        used_ = 0;
    }
    // False once a write failed: nothing more can reach the file, so the
    // encoders stop early.
    bool ok() const { return file_.errorNumber() == 0; }

private:
    AtomicFile& file_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_;
    std::size_t used_ = 0;
};

} // namespace cone
