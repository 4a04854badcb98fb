// The plinking benchmark's services over the rifle simulation (plinking_bench_services.cpp).
#pragma once
#include <memory>

class PlinkingServices;

// What the services' rifle computations answered since the benchmark last cleared it: the
// session takes a failed one for a target out of reach, so the benchmark looks here.
struct PlinkingBenchAnswers {
  int computed = 0;
  int failed = 0;
};

std::unique_ptr<PlinkingServices> MakePlinkingBenchServices(PlinkingBenchAnswers& answers);
