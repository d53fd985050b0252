// system/'s internals: the owners of files, a family inside them.
namespace platform::system_detail::file_owners {
int setFixtureOwner() { return 12; }
}  // namespace platform::system_detail::file_owners
