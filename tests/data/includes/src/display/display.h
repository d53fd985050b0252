#pragma once
namespace orvane {
int fixtureDisplayId();
}  // namespace orvane
