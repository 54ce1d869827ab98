#pragma once
#include <string>
#include <vector>

#include "https_site.h"

// An instant to show beside the stages ("install returned"), in seconds since the epoch.
struct TimelineMark {
    std::string name;
    double at_epoch_s = 0;
};

// For each stage of an install that has requests in the log (version
// manifest, version description, client JAR, libraries, asset index, asset
// objects, Fabric loader profile, Fabric libraries, Fabric API; told apart by
// the generated game's paths), how many requests it made, when its first one
// began and when its last one ended, in seconds from origin; first the
// connections' openings and then the marks. Stages that overlap show as
// overlapping spans.
void print_stage_timeline(const std::vector<HttpsSite::Request>& requests, double origin_epoch_s,
                          const std::vector<TimelineMark>& marks);

// When the first request of the list began, in seconds since the epoch (0 for none).
double first_request_begin(const std::vector<HttpsSite::Request>& requests);
