// stb_image_write behind encodePng, with its allocations made safe.
//
// Its growing arrays take a failed realloc for granted (without asserts the
// next store lands past the old block) and one of its failure paths leaks.
// So every block it asks for goes through the functions below: a block is
// linked into the list of the encode running on this thread, a failure
// throws std::bad_alloc out of the encoder (this file compiles it as C++),
// and whatever is still on the list when the encode ends, by either way, is
// freed.
#include <cone/meshfile/detail/Png.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace cone {
namespace detail {

namespace {

union BlockHeader {
    struct {
        BlockHeader* previous;
        BlockHeader* next;
    } links;
    std::max_align_t alignment; // keeps the caller's part aligned as malloc's
};

thread_local BlockHeader* liveBlocks = nullptr;

void link(BlockHeader* block) {
    block->links.previous = nullptr;
    block->links.next = liveBlocks;
    if (liveBlocks != nullptr)
        liveBlocks->links.previous = block;
    liveBlocks = block;
}

void unlink(BlockHeader* block) {
    if (block->links.previous != nullptr)
        block->links.previous->links.next = block->links.next;
    else
        liveBlocks = block->links.next;
    if (block->links.next != nullptr)
        block->links.next->links.previous = block->links.previous;
}

void* allocateBlock(std::size_t size) {
    void* raw = std::malloc(sizeof(BlockHeader) + size);
    if (raw == nullptr)
        throw std::bad_alloc();
    BlockHeader* block = static_cast<BlockHeader*>(raw);
    link(block);
    return block + 1;
}

void freeBlock(void* data) {
    if (data == nullptr)
        return;
    BlockHeader* block = static_cast<BlockHeader*>(data) - 1;
    unlink(block);
    std::free(block);
}

void* reallocateBlock(void* data, std::size_t size) {
    if (data == nullptr)
        return allocateBlock(size);
    BlockHeader* block = static_cast<BlockHeader*>(data) - 1;
    unlink(block);
    void* raw = std::realloc(block, sizeof(BlockHeader) + size);
    if (raw == nullptr) {
        link(block); // realloc left it as it was
        throw std::bad_alloc();
    }
    block = static_cast<BlockHeader*>(raw);
    link(block);
    return block + 1;
}

// Frees what an encode left on the list, when it ends by either way.
struct EncodeScope {
    EncodeScope() { liveBlocks = nullptr; }
    ~EncodeScope() {
        while (liveBlocks != nullptr)
            freeBlock(liveBlocks + 1);
    }
    EncodeScope(const EncodeScope&) = delete;
    EncodeScope& operator=(const EncodeScope&) = delete;
};

} // namespace

} // namespace detail
} // namespace cone

#define STBIW_MALLOC(size) cone::detail::allocateBlock(size)
#define STBIW_REALLOC(data, size) cone::detail::reallocateBlock(data, size)
#define STBIW_FREE(data) cone::detail::freeBlock(data)
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace cone {
namespace detail {

bool encodePng(const TextureImage& image, std::vector<unsigned char>& png, std::string& reason) {
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0) {
        reason = "the texture has no pixels";
        return false;
    }
    if (image.channels < 1 || image.channels > 4) {
        reason = "the texture has " + std::to_string(image.channels) + " channels, not 1 to 4";
        return false;
    }
    const std::uint64_t scanlineBytes =
        (std::uint64_t(image.width) * std::uint64_t(image.channels) + 1) *
        std::uint64_t(image.height);
    if (scanlineBytes > PNG_MAX_SCANLINE_BYTES) {
        reason = "the texture, " + std::to_string(image.width) + " x " +
                 std::to_string(image.height) + ", is too large to embed as PNG";
        return false;
    }

    const EncodeScope scope;
    int size = 0;
    unsigned char* encoded =
        stbi_write_png_to_mem(image.pixels, image.width * image.channels, image.width, image.height,
                              image.channels, &size);
    if (encoded == nullptr) // only when memory ran out, which throws first
        throw std::bad_alloc();
    png.assign(encoded, encoded + size);
    return true;
}

} // namespace detail
} // namespace cone
