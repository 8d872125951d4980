function OnStart() {
  OmbScript.Write("AT\r");
}
function OnStringData(s) { // comment
  if (s.indexOf('OK') >= 0) OmbScript.Stop();
}
var t = /regex\/ with slash/; /* block
 comment */ var u = `template ${1}`;
