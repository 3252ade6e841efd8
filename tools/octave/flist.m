% flist - the values of v as a C++ list of floats (fnum), padded with zeros to count values
% when count is given.
function s = flist(v, count)
  v = double(v(:).');
  if nargin > 1
    v = [v zeros(1, count - numel(v))];
  end
  s = strjoin(arrayfun(@(x) fnum(x), v, 'UniformOutput', false), ', ');
end
