#pragma once
namespace orvane {
int fixtureDelegate();
}  // namespace orvane
