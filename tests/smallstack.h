#pragma once

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <exception>
#include <functional>

// Runs `body` to its end on a thread with a small stack, so that code whose recursion grows
// with its input fails there instead of passing on a roomy main stack.
inline void runOnSmallStack(const std::function<void()>& body, std::size_t bytes = 512 * 1024) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, bytes), 0);
    auto start = [](void* argument) -> void* {
        try {
            (*static_cast<const std::function<void()>*>(argument))();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "uncaught exception: " << e.what();
        } catch (...) {
            ADD_FAILURE() << "uncaught exception";
        }
        return nullptr;
    };
    pthread_t thread;
    int created =
        pthread_create(&thread, &attributes, start, const_cast<std::function<void()>*>(&body));
    pthread_attr_destroy(&attributes);
    ASSERT_EQ(created, 0);
    pthread_join(thread, nullptr);
}
