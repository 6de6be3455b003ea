// What the network thread does with a body of unknown length that outgrows a large buffer: the
// room it outgrew goes back to the kernel before it is freed, in either form of the body.
#include "platform/net/HttpExchange.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <limits>
#include <string>

#include "platform/app/ThreadName.h"
#include "platform/net/BodyGrowth.h"
#include "support/AllocationCounter.h"

namespace {

using platform::BodyGrowth;
using platform::HttpExchange;

constexpr std::size_t CHUNK_BYTES = 1u << 20;
constexpr const char* RECEIVER = "qm-exchange-rx";

// Offers the body to the exchange a chunk at a time, the main thread taking each as it comes so that
// none is held back.
void receive(HttpExchange& exchange, std::size_t bytes) {
    const std::string chunk(CHUNK_BYTES, 'q');
    for (std::size_t offered = 0; offered < bytes; offered += chunk.size()) {
        ASSERT_EQ(exchange.offerBody(chunk.data(), chunk.size()), HttpExchange::Offer::TAKEN);
        exchange.handOver(std::numeric_limits<std::size_t>::max());
    }
}

TEST(HttpExchange, TheRoomALargeBodyOutgrewIsGivenBackToTheKernelBeforeItIsFreed) {
    const std::string threadBefore = testsupport::currentThreadName();
    platform::ThreadName::set(RECEIVER);
    for (const bool asText : {false, true}) {
        SCOPED_TRACE(asText ? "text" : "bytes");
        HttpExchange::Order order;
        order.asText = asText;
        HttpExchange exchange(order);
        testsupport::watchLargeAllocations(RECEIVER, BodyGrowth::LARGE_BUFFER_BYTES - 1, false);
        ASSERT_NO_FATAL_FAILURE(receive(exchange, BodyGrowth::LARGE_BUFFER_BYTES));
        ASSERT_EQ(testsupport::watchedPagesFreed().pages, 0u) << "no large buffer freed while the body filled one";
        ASSERT_NO_FATAL_FAILURE(receive(exchange, CHUNK_BYTES));
        const testsupport::FreedPages freed = testsupport::watchedPagesFreed();
        testsupport::watchLargeAllocations("", 0, false);
        EXPECT_GE(freed.pages, BodyGrowth::LARGE_BUFFER_BYTES / static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) - 1)
            << "the whole pages of the outgrown buffer, freed";
        EXPECT_EQ(freed.held, 0u) << "pages of it still held as it was freed";
    }
    platform::ThreadName::set(threadBefore);
}

}  // namespace
