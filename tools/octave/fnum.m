% fnum - one single value, written so that it reads back exactly in C++ ("0.5f", "3.0f").
function s = fnum(x)
  s = sprintf('%.9g', double(x));
  if isempty(strfind(s, '.')) && isempty(strfind(s, 'e'))
    s = [s '.0'];
  end
  s = [s 'f'];
end
