#include "auth/refresh_signin.h"

#include "auth/signin_config.h"
#include "auth/stored_token.h"
#include "auth/token_answer.h"
#include "net/http_json.h"

std::expected<Session, std::string> refresh_signin(HttpClient& client, const EventSender& sender,
                                                   const SignInEndpoints& endpoints) {
    std::optional<std::string> refresh_token = load_refresh_token();
    if (!refresh_token) return std::unexpected("Kein gespeichertes Token vorhanden.");
    sender.send(event::Status{"Sitzung wird erneuert …"});
    auto answer = post_form(client, endpoints.token,
                            {{"grant_type", "refresh_token"},
                             {"client_id", ms_client_id()},
                             {"refresh_token", *refresh_token},
                             {"scope", signin_scope()}});
    if (!answer) return std::unexpected(answer.error());
    if (oauth_error_code(*answer)) {
        // The token was refused: it is of no further use.
        delete_refresh_token();
        return std::unexpected("refresh: " + oauth_error_text(*answer));
    }
    return sign_in_with_tokens(client, *answer, current_token_issuer(), "Konnte Sitzung nicht erneuern.", sender,
                               endpoints.chain);
}
