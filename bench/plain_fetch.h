#pragma once
#include <filesystem>

#include "net/http_types.h"

// A baseline: every URL listed in url_list (one a line) fetched by a plain
// libcurl multi into numbered files in folder, with no checks and no order,
// nothing but the transfers. The concurrency gives the transfers in flight,
// the connections to the host and whether to offer HTTP/2 (then multiplexed,
// and with PIPEWAIT when it asks for it), as curl itself does with --parallel. A fetch that fails goes
// again, up to 5 tries (a server ending an HTTP/2 connection refuses the
// streams it will not answer). ca_file holds the roots the launcher trusts;
// libcurl parses a file once for all connections. Prints the figures
// (print_figures) and exits with 0 when every fetch got a 200.
int plain_fetch_child(const std::filesystem::path& url_list, const std::filesystem::path& folder,
                      const char* ca_file, const HttpConcurrency& concurrency);
