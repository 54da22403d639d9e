/*
 * Makes the request-method strings in a holder that the accessors also reach through create(),
 * then registers HttpConnectionImpl's opener, so start-up needs just this call.
 */
#include "javax/microedition/io/HttpConnection.h"

#include "java/lang/String.h"
#include "javax/microedition/io/HttpConnectionImpl.h"

namespace javax::microedition::io {

StaticHolder<HttpConnection::Statics> HttpConnection::statics;

HttpConnection::Statics::Statics()
    : GET(new java::lang::String("GET")),
      HEAD(new java::lang::String("HEAD")),
      POST(new java::lang::String("POST")) {}

void HttpConnection::HttpConnection_staticInit() {
    statics.create();
    HttpConnectionImpl::install();
}

}  // namespace javax::microedition::io
