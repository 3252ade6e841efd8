% fmlist - the rows of M as a C++ list of float lists ("{1.0f, 2.0f}, {3.0f, 4.0f}").
function s = fmlist(M)
  rows = {};
  for i = 1:size(M, 1)
    rows{end+1} = ['{' flist(M(i,:)) '}'];
  end
  s = strjoin(rows, ', ');
end
