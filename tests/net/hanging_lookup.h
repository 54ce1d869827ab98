#pragma once

// A host name whose lookup never answers in a program linked with
// hanging_lookup.cpp.
inline constexpr const char* HANGING_HOST = "lookup-never-answers.test";
// A host name that such a program's lookup does not know, as a name server
// answers for a name that does not exist.
inline constexpr const char* UNKNOWN_HOST = "lookup-finds-nothing.test";

// Whether a lookup of HANGING_HOST has begun.
bool hanging_lookup_began();
