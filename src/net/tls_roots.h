#pragma once
#include <curl/curl.h>

#include <expected>
#include <memory>
#include <string>

// The roots HTTPS transfers verify servers against: the embedded list, and in a
// build with test hooks also the PEM file named by KORVANE_TEST_CA_FILE. They
// are parsed once per process and every transfer shares the result, so a new TLS
// connection costs only its handshake. Defined by the file of the build's TLS
// library.
class TrustedRoots;

// The process's roots, parsed on first use; safe from any thread. With test hooks
// they are parsed again when KORVANE_TEST_CA_FILE gives different text.
std::expected<std::shared_ptr<const TrustedRoots>, std::string> trusted_roots();

// Makes the transfer verify servers against `roots`, which must outlive it.
bool trust_roots(CURL* easy, const TrustedRoots& roots);

// Parses PEM text into roots, with the build's TLS library.
std::expected<std::shared_ptr<const TrustedRoots>, std::string> parse_trusted_roots(std::string pem);
