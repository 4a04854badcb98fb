// Headers precompiled once for all native test programs (see vk_add_test in VkBuild.cmake).
#pragma once
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>
