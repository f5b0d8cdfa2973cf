#pragma once
// A resolver for platform/lookup.h that holds each answer until the test
// gives it, so that a name answered late can be tested: one name stands for
// 127.0.0.1, every other has no address.

#include <cstdint>

constexpr const char* kLateName = "salle-des-fetes";

// Answers only once answerGiven() let it, look-ups in the order they came.
bool answerLate(const char* name, std::uint32_t* host);

// Lets the oldest look-up still held answer.
void answerGiven();
