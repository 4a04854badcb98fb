// The plinking benchmark's services over the rifle simulation (plinking_bench_services.cpp).
#pragma once
#include <memory>

class PlinkingServices;

std::unique_ptr<PlinkingServices> MakePlinkingBenchServices();
