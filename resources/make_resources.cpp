// Build step: draws the program's bitmaps, writes each in the translator
// bitmap form to <out>/bitmaps/<name>.bits and writes <out>/KestrelResources.cpp,
// which compiles them into the program.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/EffectCatalogue.h"
#include "platform/interface/Bitmap.h"
#include "platform/translation/TranslatorFormats.h"
#include "resources/ResourceArt.h"

namespace {
struct Made {
	std::string name;
	std::string bytes;
};

std::string file_name_for(const std::string& name)
{
	std::string out;
	for (char c : name)
		out += std::isalnum(uchar(c)) ? c : '_';
	return out;
}

std::string c_string(const std::string& text)
{
	std::string out = "\"";
	for (char c : text) {
		if (c == '"' || c == '\\')
			out += '\\';
		out += c;
	}
	return out + "\"";
}
}  // namespace

int main(int argc, char** argv)
{
	if (argc != 2) {
		std::fputs("usage: kestrel-make-resources OUTPUT-FOLDER\n", stderr);
		return 2;
	}
	std::filesystem::path out(argv[1]);
	std::filesystem::create_directories(out / "bitmaps");

	std::vector<Made> made;
	auto add = [&](const std::string& name, BBitmap* bitmap) {
		if (bitmap == nullptr || !bitmap->IsValid()) {
			std::fprintf(stderr, "kestrel-make-resources: could not draw %s\n", name.c_str());
			std::exit(1);
		}
		made.push_back({name, translator_form_of(*bitmap)});
		delete bitmap;
	};
	add("KestrelLogo", make_logo());
	add("AudioBitmap", make_audio_bitmap());
	for (int32 value = 0; value < kFilterTypeCount; value++)
		add(filter_entry(value)->icon_name, make_filter_icon(value));
	for (int32 value = 0; value < kTransitionTypeCount; value++)
		add(transition_entry(value)->icon_name, make_transition_icon(value));

	for (const Made& m : made) {
		std::ofstream file(out / "bitmaps" / (file_name_for(m.name) + ".bits"), std::ios::binary);
		file.write(m.bytes.data(), std::streamsize(m.bytes.size()));
	}

	std::string source =
		"// Made by kestrel-make-resources; do not edit.\n"
		"#include \"platform/translation/AppResources.h\"\n"
		"#include \"platform/translation/TranslatorFormats.h\"\n"
		"#include \"resources/KestrelResources.h\"\n\n"
		"namespace {\n";
	for (size_t i = 0; i < made.size(); i++) {
		source += "const unsigned char kData" + std::to_string(i) + "[] = {";
		const std::string& bytes = made[i].bytes;
		for (size_t b = 0; b < bytes.size(); b++) {
			if (b % 24 == 0)
				source += "\n";
			source += std::to_string(uint32(uchar(bytes[b]))) + ",";
		}
		source += "\n};\n";
	}
	source += "const app_resource kResources[] = {\n";
	for (size_t i = 0; i < made.size(); i++)
		source += "\t{" + c_string(made[i].name) + ", B_TRANSLATOR_BITMAP, kData"
			+ std::to_string(i) + ", sizeof(kData" + std::to_string(i) + ")},\n";
	source += "};\n\n"
		"struct Installer {\n"
		"\tInstaller() { install_kestrel_resources(); }\n"
		"} sInstaller;\n"
		"}  // namespace\n\n"
		"void install_kestrel_resources()\n"
		"{\n"
		"\tstatic bool installed = false;\n"
		"\tif (installed)\n"
		"\t\treturn;\n"
		"\tinstalled = true;\n"
		"\tadd_app_resources(kResources, sizeof(kResources) / sizeof(kResources[0]));\n"
		"}\n\n"
		"size_t kestrel_resource_count()\n"
		"{\n"
		"\treturn sizeof(kResources) / sizeof(kResources[0]);\n"
		"}\n";
	std::filesystem::path target = out / "KestrelResources.cpp";
	std::string old;
	{
		std::ifstream in(target, std::ios::binary);
		old.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}
	if (old != source) {
		std::ofstream file(target, std::ios::binary);
		file << source;
	}
	return 0;
}
