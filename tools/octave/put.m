% put - one line of a fixture file: name, key, then the values of v with 17 digits.
function put(out, name, key, v)
  fprintf(out, '%s %s', name, key);
  fprintf(out, ' %.17g', v);
  fprintf(out, '\n');
end
