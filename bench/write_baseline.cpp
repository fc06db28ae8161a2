// The floor for a whole-book conversion: read a file and write the same number of bytes into the
// same number of files, doing nothing else.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 5) return 2;  // FILE FOLDER PAGES BYTES
    const int in = ::open(argv[1], O_RDONLY);
    if (in < 0) return 1;
    std::string bytes;
    char chunk[1 << 16];
    for (ssize_t got; (got = ::read(in, chunk, sizeof chunk)) > 0;) bytes.append(chunk, got);
    ::close(in);
    const long pages = std::atol(argv[3]);
    const long total = std::atol(argv[4]);
    std::string out(static_cast<std::size_t>(total / pages + 1), 'x');
    for (long n = 0; n < pages; ++n) {
        const std::string path = std::string(argv[2]) + "/page" + std::to_string(n) + ".html";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ::write(fd, out.data(), out.size()) < 0) return 1;
        ::close(fd);
    }
    return 0;
}
