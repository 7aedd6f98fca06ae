// Native dialogs for the page: open files or a folder, save, message.
#include <cctype>

#include "common/text.h"
#include "platform/platform.h"
#include "shell/gtk_internal.h"
#include "shell/gtk_ptr.h"

namespace orvena::shell::gtk {
namespace {

// GTK 3 patterns are case-sensitive; "*.[mM][pP]4" matches every spelling of an extension.
std::string any_case_pattern(const std::string& ext) {
  std::string p = "*.";
  // Unsigned, because std::isalpha is undefined for a negative char, which a UTF-8 byte can be.
  for (unsigned char c : ext) {
    if (std::isalpha(c)) {
      p += '[';
      p += static_cast<char>(std::tolower(c));
      p += static_cast<char>(std::toupper(c));
      p += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']') {
      // A glob sign inside an extension goes into brackets to match literally: `a?` gives
      // `*.[aA][?]`.
      p += '[';
      p += static_cast<char>(c);
      p += ']';
    } else {
      p += static_cast<char>(c);
    }
  }
  return p;
}

// Entries of the wrong type are skipped rather than refused, since the argument table only
// promises that `filters` is an array. Without the key the chooser gets no filter and shows every
// file.
void add_filters(GtkFileChooser* chooser, const Json& args) {
  auto it = args.find("filters");
  if (it == args.end() || !it->is_array()) return;
  for (const auto& f : *it) {
    if (!f.is_object()) continue;
    GtkFileFilter* filter = gtk_file_filter_new();
    auto name = f.find("name");
    gtk_file_filter_set_name(filter, name != f.end() && name->is_string()
                                         ? name->get_ref<const std::string&>().c_str()
                                         : "");
    if (auto e = f.find("extensions"); e != f.end() && e->is_array()) {
      for (const auto& ext : *e) {
        if (!ext.is_string()) continue;
        std::string x = ext.get<std::string>();
        // A lone `*` means all files and must stay a wildcard; any_case_pattern would make it
        // `*.[*]`, which matches only names ending in a literal `.*`.
        if (x == "*") {
          gtk_file_filter_add_pattern(filter, "*");
        } else {
          gtk_file_filter_add_pattern(filter, any_case_pattern(x).c_str());
        }
      }
    }
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
}

// What a file chooser needs when the user answers, long after the operation has returned. It is
// allocated when the signal is connected and freed by on_response.
struct DialogCall {
  GtkFileChooserNative* dialog;
  Reply reply;
  bool save;
};

// Ends both kinds of file dialog. The call record and the dialog go into owners first, so every
// branch releases them; the handler must therefore run only once for each dialog.
void on_response(GtkNativeDialog* d, gint response, gpointer data) {
  std::unique_ptr<DialogCall> call(static_cast<DialogCall*>(data));
  GObjectPtr<GtkNativeDialog> dialog(d);  // the reference taken when it was made
  if (response != GTK_RESPONSE_ACCEPT) {
    // Cancelling is an ordinary answer, null, and not a rejection.
    call->reply.resolve(Json(nullptr));
  } else if (call->save) {
    GtkString path(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(d)));
    call->reply.resolve(path ? Json(platform::path_to_page(path.get())) : Json(nullptr));
  } else {
    // The open dialog answers with an array even for a single choice: one picked file gives
    // `["/a.mp4"]`, while the save branch above gives a plain string.
    Json out = Json::array();
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(d));
    for (GSList* l = files; l; l = l->next) {
      // GTK hands over the names as well as the list: each name is freed here, and g_slist_free
      // below releases only the list's cells.
      GtkString name(static_cast<char*>(l->data));
      out.push_back(platform::path_to_page(name.get()));
    }
    g_slist_free(files);
    call->reply.resolve(out);
  }
}

std::string title_of(const Json& args, const char* fallback) {
  auto it = args.find("title");
  return it != args.end() && it->is_string() ? it->get<std::string>() : fallback;
}

}  // namespace

// Shows the chooser and returns at once; the page's call stays open until on_response answers
// through the copied Reply.
void open_file_dialog(const Json& args, const Reply& reply) {
  bool directory = args.value("directory", false);
  bool multiple = args.value("multiple", false);
  GtkFileChooserNative* d = gtk_file_chooser_native_new(
      title_of(args, directory ? "Open folder" : "Open").c_str(), state().window,
      directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr,
      nullptr);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(d), multiple);
  // on_response reads file names, which exist only for local files.
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(d), TRUE);
  // Extension patterns have no use when folders are chosen.
  if (!directory) add_filters(GTK_FILE_CHOOSER(d), args);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(d), TRUE);
  g_signal_connect(d, "response", G_CALLBACK(on_response), (new DialogCall{d, reply, false}));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(d));
}

// Same course as open_file_dialog, but the `true` in its DialogCall makes on_response answer with
// one path.
void save_file_dialog(const Json& args, const Reply& reply) {
  GtkFileChooserNative* d =
      gtk_file_chooser_native_new(title_of(args, "Save").c_str(), state().window,
                                  GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  // GTK asks before it accepts an existing name, so a path that reaches the page has the user's
  // consent to be replaced.
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(d), TRUE);
  if (auto it = args.find("defaultPath"); it != args.end() && it->is_string()) {
    std::string p = it->get<std::string>();
    // A slash marks a path. It is already in native form, because the operation table declares
    // `defaultPath` as a Path, and it is passed on byte for byte.
    if (p.find('/') != std::string::npos) {
      gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(d), p.c_str());
    } else {
      // A bare name is text in the name field, which takes only UTF-8.
      gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(d), text::sanitize_utf8(p).c_str());
    }
  }
  add_filters(GTK_FILE_CHOOSER(d), args);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(d), TRUE);
  g_signal_connect(d, "response", G_CALLBACK(on_response), (new DialogCall{d, reply, true}));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(d));
}

// Any kind other than `error` and `warning` shows as information. The answer is null however the
// dialog is dismissed.
void message_dialog(const Json& args, const Reply& reply) {
  std::string kind = args.value("kind", std::string("info"));
  GtkMessageType type = kind == "error"     ? GTK_MESSAGE_ERROR
                        : kind == "warning" ? GTK_MESSAGE_WARNING
                                            : GTK_MESSAGE_INFO;
  std::string message = args.value("message", std::string());
  // The text goes through "%s" so that a percent sign in it is not read as a format.
  GtkWidget* d = gtk_message_dialog_new(state().window, GTK_DIALOG_MODAL, type, GTK_BUTTONS_OK,
                                        "%s", message.c_str());
  gtk_window_set_title(GTK_WINDOW(d), title_of(args, state().app->product_name.c_str()).c_str());
  // The handler owns the heap copy of the Reply, and it destroys the dialog itself because GTK
  // leaves a dialog in place after its response.
  g_signal_connect(d, "response", G_CALLBACK(+[](GtkDialog* dlg, gint, gpointer data) {
                     std::unique_ptr<Reply> r(static_cast<Reply*>(data));
                     r->resolve(Json(nullptr));
                     gtk_widget_destroy(GTK_WIDGET(dlg));
                   }),
                   new Reply(reply));
  gtk_widget_show(d);
}

}  // namespace orvena::shell::gtk
