// Placeholder until the asset generator lands: copies the hand-written data.
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    namespace fs = std::filesystem;
    fs::create_directories(fs::path(argv[2]) / "lv");
    for (const char* name : {"lv1", "lv2", "question"}) {
        fs::path src = fs::path(argv[1]) / "lv" / name;
        if (fs::exists(src)) {
            fs::copy_file(src, fs::path(argv[2]) / "lv" / name, fs::copy_options::overwrite_existing);
        }
    }
    return 0;
}
